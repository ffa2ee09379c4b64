#pragma once
// A process-wide object made at its first use, reached through a name that
// reads like a pointer to it (Name->..., *Name, Name as a pointer), so that
// no program and no test has to make it first. Get() makes the object on
// its first call and returns it from then on.

template <class T, T &(*Get)()>
struct TFirstUse {
    T *operator->() const { return &Get(); }
    T &operator*() const { return Get(); }
    operator T *() const { return &Get(); }
};
