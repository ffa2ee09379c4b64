#pragma once
// Name tables that the rate lines look things up in: the kinds of design
// works (keyed by their ID as decimal text) and the constructive elements.
// Both are filled from the normative database when it is opened.

#include <QString>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

class TIBSQL;

// A list of texts, each with an object that the list owns, in the order of
// adding.
template <class T>
class TNamedObjects {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    // The text and the object at the index; an empty text and none outside.
    QString Strings(int index) const { return InRange(index) ? FItems[size_t(index)].first : QString(); }
    T *Objects(int index) const { return InRange(index) ? FItems[size_t(index)].second.get() : nullptr; }
    // The first entry of that text (exact match); -1 when none.
    int IndexOf(const QString &text) const
    {
        for (size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i].first == text)
                return static_cast<int>(i);
        return -1;
    }
    // The object of the first entry of that text; none when there is none.
    T *Find(const QString &text) const { return Objects(IndexOf(text)); }
    void Add(const QString &text, std::unique_ptr<T> object) { FItems.emplace_back(text, std::move(object)); }
    void Clear() { FItems.clear(); }
    // Orders the entries by their texts (character codes; equal texts keep
    // their order).
    void SortByText()
    {
        std::stable_sort(FItems.begin(), FItems.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    }
    // Inserts after the entries whose texts do not sort after the text, so
    // that a sorted list stays sorted.
    void AddSorted(const QString &text, std::unique_ptr<T> object)
    {
        const auto at = std::upper_bound(FItems.begin(), FItems.end(), text,
                                         [](const QString &t, const auto &item) { return t < item.first; });
        FItems.emplace(at, text, std::move(object));
    }

private:
    bool InRange(int index) const { return index >= 0 && index < Count(); }
    std::vector<std::pair<QString, std::unique_ptr<T>>> FItems;
};

// One kind of design works: full and short names in the two languages.
class TProcentName {
public:
    // Language 1 gives the Ukrainian text, any other the Russian one.
    QString NameByLang(int lang) const { return lang == 1 ? NameUa : NameRU; }
    QString NameShortByLang(int lang) const { return lang == 1 ? NameShortUa : NameShortRU; }

    QString NameRU;
    QString NameUa;
    QString NameShortRU;
    QString NameShortUa;
};

// The name of one constructive element in the two languages.
class TConstructivName {
public:
    QString NameRU;
    QString NameUa;
};

// Fills the kinds of design works of the rates context (VidRabName) anew
// from table VIDRAB (ID, NAMERU, NAMEUA) of the normative database, with
// trimmed names, sorted by the ID's text (so "10" precedes "2"), and adds
// the kind -1 "Прочие работы" / "Інші роботи" in its sorted place. A
// database error raises EPIRExceptions with "Ошибка при загрузке
// наименований видов работ." and the error text on the next line; the list
// is left empty then.
void LoadProcentNames(TIBSQL &query);
// Fills the constructive elements (ConstElList) anew from table CONSTELEM
// (ID, NAME_RU, NAME_UA) in ID order, with trimmed names. A database error
// raises EPIRExceptions with "Ошибка при загрузке наименований видов
// работ." and the error text on the next line.
void LoadConstElNames(TIBSQL &query);
