#pragma once

class HMEditTitle;

// Asked by a title field when a click would start editing; a field whose delegate lacks this
// interface never starts editing on a click. GUI thread.
class HMEditTitleShouldBeginEdit {
public:
    virtual ~HMEditTitleShouldBeginEdit() = default;
    virtual bool hmEditTitleShouldBeginEdit(HMEditTitle* field) = 0;
};
