/*
 * Defines the special members where the record classes are complete, as their unique_ptr owners
 * require, and searches linearly; a pointer from FindBook lasts until Books is rearranged.
 */
#include "UNormBase.h"

#include "UClassIBRascenkaParent.h"
#include "UClassKoefficent.h"
#include "UClassPopravka.h"

TNormBase::TNormBase() = default;
TNormBase::~TNormBase() = default;
TNormBase::TNormBase(TNormBase &&) noexcept = default;
TNormBase &TNormBase::operator=(TNormBase &&) noexcept = default;

TNbBook *TNormBase::FindBook(const QString &code)
{
    for (TNbBook &b : Books)
        if (b.Code == code)
            return &b;
    return nullptr;
}

int TNormBase::RateCount() const
{
    int n = 0;
    for (const TNbBook &b : Books)
        n += int(b.Rates.size());
    return n;
}
