#pragma once

#include <QObject>

class QAction;
class QWidget;

// The least module controller: no view, and no menu item it cares about. GUI thread.
class ModuleController : public QObject {
    Q_OBJECT
public:
    explicit ModuleController(QObject* parent = nullptr);
    ~ModuleController() override;

    virtual QWidget* view();
    // Whether the module enables `item`; `isCare`, when given, says whether it decides at all.
    virtual bool validateMenuItem(QAction* item, bool* isCare);
};
