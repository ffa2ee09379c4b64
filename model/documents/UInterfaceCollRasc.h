#pragma once
// The top-level lines of an estimate as the printed forms and the exports
// walk them: their number and each line as the editor sees it. Implemented
// by the estimates that keep rate lines. Not reference-counted.

class ISmetaBasePosition;

class ICollRasc {
public:
    virtual ~ICollRasc() = default;
    // The number of top-level lines.
    virtual int Count_() = 0;
    // The line at the index; none outside the range.
    virtual ISmetaBasePosition *get_rasc(int index) = 0;
};
