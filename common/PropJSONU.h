#pragma once
// A bag of named values in one JSON object, stored as a single property of a
// tagged property stream (property 1: the compact JSON text, UTF-8; then the
// end marker). New names can be added in any program version; documents
// without them read the defaults.
//
// A bag either owns its object or works on an object inside another JSON
// document (a child of a list, say). Such a bag keeps working on that object
// when the document around it grows or other members are removed; it must
// not outlive the document, nor the object's removal from it.

#include "JsonOrderedMap.h"
#include "Streams.h"

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <memory>
#include <string>

// Objects keep their members in the order they were added, so that a field's
// index stays put when later fields come and a document read and saved again
// keeps its order; an object inside a document stays where it is while the
// document changes around it (JsonOrderedMap.h), so a bag over it stays valid.
using TJsonValue = nlohmann::basic_json<TJsonOrderedMap>;
// The object type of TJsonValue (checked where the JSON library is included).
using TJsonObject =
    TJsonOrderedMap<std::string, TJsonValue, std::less<>, std::allocator<std::pair<const std::string, TJsonValue>>>;

class TPropJSON {
public:
    // Without an object the bag owns a new empty one; with one (a JSON value
    // holding an object, or null, which becomes an empty object) it works on
    // it without owning it. Any other kind of value: std::invalid_argument.
    explicit TPropJSON(TJsonValue *object = nullptr);
    virtual ~TPropJSON();
    TPropJSON(const TPropJSON &) = delete;
    TPropJSON &operator=(const TPropJSON &) = delete;

    // Whether the last look-up found something.
    bool HaveProperty() const { return FHaveProperty; }

    // Set the field when it exists, else add it at the end; the field's
    // index in the object (in the order of addition).
    int Add(const QString &name, const QString &value);
    int Add(const QString &name, double value);
    int AddInt(const QString &name, int value);

    // Appends other's object to the list under name, adding an empty list
    // first when there is no such field; a field of another kind is left
    // alone. When other owns its object, the object moves into the list and
    // other goes on working on it there (the list owns it now); an object
    // that other does not own is appended as a copy.
    void AddToList(const QString &name, TPropJSON &other);

    // The field's value, or nullptr. An empty name gives the whole object
    // when the bag owns it (nullptr for a bag over another's object: see
    // Properties) and leaves HaveProperty as it was. Pointers into the
    // document stay valid until the document next changes.
    TJsonValue *GetField(const QString &name);
    // The element at index of a list field, or the index-th member's value
    // of an object field; nullptr when there is none.
    TJsonValue *GetChild(const QString &name, int index);
    // Elements of a list or members of an object; 0 for anything else.
    int GetChildCount(const QString &name);

    // The field's value as text, trimmed (from `object` instead of the bag
    // when one is given): a null value gives def, a missing field the empty
    // text; HaveProperty tells whether the text is not empty.
    QString ValueStr(const QString &name, const QString &def = QString(), const TJsonValue *object = nullptr);
    // True and the field as an integer (def when it holds no integer); false
    // and def when the field is missing.
    bool ValueInt(const QString &name, int &value, int def);
    // True and the field as a number (a text read by ConvertFloatStr, which
    // raises EInvalid for a text that is not a number); false and def when
    // the field is missing.
    bool ValueDouble(const QString &name, double &value, double def);

    // The compact JSON text, as stored.
    QByteArray JsonText() const;
    // A new stream holding the JSON text.
    std::unique_ptr<TMemoryStream> GetJsonStream() const;
    void SaveToStream(TStream &stream) const;
    // Reads properties up to the end marker; property 1 replaces the bag's
    // object with the parsed one (owned). A payload that is not a JSON
    // object leaves the bag with an empty object and is logged.
    void LoadFromStream(TStream &stream);

    TJsonObject &Properties() { return *FProperties; }
    const TJsonObject &Properties() const { return *FProperties; }
    bool OwnsObject() const { return FOwned != nullptr; }

private:
    void Own(TJsonValue value);
    TJsonValue *Find(const TJsonObject &object, const QString &name);

    TJsonObject *FProperties = nullptr;
    std::unique_ptr<TJsonValue> FOwned;
    bool FHaveProperty = false;
};
