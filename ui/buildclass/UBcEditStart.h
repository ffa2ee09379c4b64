#pragma once
// The row being edited in a calculator window and its object as they were
// when the editing began: what the window's closing asks about (whether
// either changed since), and what a dropped edit puts the object back to.

#include "UBuildClassRowModel.h"

#include <QByteArray>

#include <memory>

class TBuildClassObject;

class TBcEditStart {
public:
    TBcEditStart();
    ~TBcEditStart();
    TBcEditStart(const TBcEditStart &) = delete;
    TBcEditStart &operator=(const TBcEditStart &) = delete;

    // The row (an empty one when none is edited) and its object (none when
    // it has none) as they are now.
    void Remember(const TBuildClassRow &row, const TBuildClassObject *object);
    // Whether the row or its object differ from what was remembered.
    bool Changed(const TBuildClassRow &row, const TBuildClassObject *object) const;
    // Puts the object back as it was; nothing when none was remembered.
    void Restore(TBuildClassObject &object) const;

private:
    TBuildClassRow FRow;
    std::unique_ptr<TBuildClassObject> FObject;
    QByteArray FBytes;
};
