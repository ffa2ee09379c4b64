#pragma once
// Copies of the cost-model objects: an object is written to a memory stream
// and read back into the target, so a copy takes exactly what is stored.

#include "Streams.h"

#include <memory>

template <class T>
void AssignThroughStream(T &target, const T &source)
{
    if (&source == &target)
        return;
    TMemoryStream s;
    source.SaveToStream(s);
    s.Rewind();
    target.LoadFromStream(s);
}

// A new object read from the source's stored form.
template <class T>
std::unique_ptr<T> CopyThroughStream(const T &source)
{
    TMemoryStream s;
    source.SaveToStream(s);
    s.Rewind();
    auto copy = std::make_unique<T>();
    copy->LoadFromStream(s);
    return copy;
}
