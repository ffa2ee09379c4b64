#pragma once
// The state of a normative record and the information on a price
// collection (or one of its parts) that the nodes of the normative base
// window carry.

#include <QString>

#include <cstdint>
#include <memory>

// State of a price collection or of a rate of the normative base; one byte.
enum TSbornikState : uint8_t {
    ssEnable = 0,
    ssDeleted = 1,
    ssPartDeleted = 2,
};

class TSbornikInfo {
public:
    virtual ~TSbornikInfo() = default;

    // True and the object as a TSbornikInfo when it is one; false and none
    // for none or an object of another class.
    template <class T>
    static bool GetThisObject(T *object, TSbornikInfo *&info)
    {
        info = object ? dynamic_cast<TSbornikInfo *>(object) : nullptr;
        return info != nullptr;
    }
    // Frees the object when it is a TSbornikInfo; other objects stay.
    template <class T>
    static void GetThisObjectAndFree(std::unique_ptr<T> &object)
    {
        TSbornikInfo *info = nullptr;
        if (GetThisObject(object.get(), info))
            object.reset();
    }

    // The other language: 1 for 0, 0 for 1 (the lowest bit of the inverted
    // code).
    static int AltLang(int lang) { return ~lang & 1; }
    // The language is 0 or 1 and its trimmed name is not empty.
    bool IsNameExistByLang(int lang) const;
    // The name of the language when it exists, else of the other language.
    QString GetNameByLang(int lang) const;

    QString Shifr() const { return FShifr; }
    QString ShifrObosnov() const { return obosnov_full; }
    // The book part of the full basis code.
    QString Razdel() const;

    QString FShifr;
    int32_t tpbase = 0;
    int32_t tpbook = 0;
    QString obosnov_full;
    QString Name[2];
    TSbornikState State = ssEnable;
    QString State_Comment;
};
