#include "MainModule/AppEntry/AppDelegate.h"

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {}

AppDelegate::~AppDelegate() = default;
