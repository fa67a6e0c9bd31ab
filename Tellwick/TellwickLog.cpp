/*
 * Holds the single definition of the log category Tellwick's sources share.
 */
#include "TellwickLog.h"

Q_LOGGING_CATEGORY(lcTellwick, "tellwick")
