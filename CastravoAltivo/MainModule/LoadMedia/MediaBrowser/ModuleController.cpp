#include "MainModule/LoadMedia/MediaBrowser/ModuleController.h"

ModuleController::ModuleController(QObject* parent) : QObject(parent) {}

ModuleController::~ModuleController() = default;

QWidget* ModuleController::view()
{
    return nullptr;
}

bool ModuleController::validateMenuItem(QAction*, bool* isCare)
{
    if (isCare) {
        *isCare = false;
    }
    return false;
}
