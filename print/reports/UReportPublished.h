#pragma once
// The names a report model publishes to its templates: a table of names
// with typed getters (and a setter where the name is read-write), chained
// to the table of the base class. Names ignore case. A template reading a
// name gets text only from a string property; every other type answers "".

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

class TReportParam;

enum class TPublishedKind : unsigned char { String, Boolean, Integer, Float };

struct TPublishedProp {
    TPublishedKind Kind = TPublishedKind::String;
    std::function<QVariant(TReportParam &model)> Get;
    std::function<void(TReportParam &model, const QVariant &value)> Set;
};

class TPublishedTable {
public:
    explicit TPublishedTable(const TPublishedTable *parent = nullptr) : FParent(parent) {}

    // The property of the name here or in a base table; none when unknown.
    const TPublishedProp *Find(const QString &name) const
    {
        const QString key = name.toLower();
        for (const TPublishedTable *t = this; t; t = t->FParent) {
            auto it = t->FProps.constFind(key);
            if (it != t->FProps.constEnd())
                return &it.value();
        }
        return nullptr;
    }

    // Getters of the model class C (called on the model cast to C).
    template <class C>
    void Str(const char *name, QString (C::*get)())
    {
        Add(name, TPublishedKind::String, [get](TReportParam &m) { return QVariant((static_cast<C &>(m).*get)()); });
    }
    template <class C>
    void Bool(const char *name, bool (C::*get)())
    {
        Add(name, TPublishedKind::Boolean, [get](TReportParam &m) { return QVariant((static_cast<C &>(m).*get)()); });
    }
    template <class C>
    void Int(const char *name, int (C::*get)())
    {
        Add(name, TPublishedKind::Integer, [get](TReportParam &m) { return QVariant((static_cast<C &>(m).*get)()); });
    }
    template <class C>
    void Float(const char *name, double (C::*get)())
    {
        Add(name, TPublishedKind::Float, [get](TReportParam &m) { return QVariant((static_cast<C &>(m).*get)()); });
    }
    // A property with a getter and a setter of any form.
    void Add(const char *name, TPublishedKind kind, std::function<QVariant(TReportParam &)> get,
             std::function<void(TReportParam &, const QVariant &)> set = {})
    {
        FProps.insert(QString::fromUtf8(name).toLower(), TPublishedProp{kind, std::move(get), std::move(set)});
    }

private:
    const TPublishedTable *FParent;
    QHash<QString, TPublishedProp> FProps;
};
