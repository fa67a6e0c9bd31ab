#pragma once

class MouseActionTextField;

// Told of every mouse press on a MouseActionTextField. Called on the GUI thread; the field does
// not own its delegate.
class MouseActionTextFieldDelegate {
public:
    virtual ~MouseActionTextFieldDelegate() = default;

    virtual void mouseDownAction(MouseActionTextField* field) = 0;
};
