#include "BasicModule/MediaInformation/MediaInfomationView.h"
