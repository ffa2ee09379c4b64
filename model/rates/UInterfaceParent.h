#pragma once
// The owner of rate lines as a line sees it: a rate-line list, a section, a
// manual-line list or an estimate. A line asks its owner for the
// coefficient lists above it and passes its calculate flag up; an owner
// switches the lines below it.
//
// Not reference-counted: a line holds its owner's interface without
// keeping the owner alive, and the owner outlives its lines. The object
// behind the interface is reached with dynamic_cast.

class TCollKoefficent;
class TCollKoefficentDC;

class IParent {
public:
    virtual ~IParent() = default;

    // The owner's coefficient list; none when it has none.
    virtual TCollKoefficent *get_Koef() = 0;
    // The owner's contract-price coefficients; none when it has none.
    virtual TCollKoefficentDC *GetKoeffDC() = 0;
    // Whether the owner takes part in the totals.
    virtual bool GetIsCalculate() = 0;
    // Switches the owner on or off, passing the change further up.
    virtual void SetIsCalculate(bool value) = 0;
    // Switches every line below the owner.
    virtual void SetIsCalculateToDown(bool value) = 0;
};
