/*
 * Turns the plain-text form of a normative base into a TNormBase and checks that its parts fit
 * together. SplitSections cuts a text into sections of keyed entries, and TReader sends each
 * section by its kind to a method that reads it through a TSectionReader and appends the result to
 * the base. Malformed input throws ENormBaseText with file and line at the first fault, while
 * CheckNormBase runs over a filled base and collects every broken reference or duplicate it finds.
 * Tables and rates belong to the last [book] read by the same TReader, so the order of sections
 * matters.
 */
#include "UNormBaseText.h"

#include "UClassIBRascenkaObserve.h"
#include "UClassIBRascenkaParent.h"
#include "UClassKoefficent.h"
#include "UClassObosnovVEZ.h"
#include "UClassPopravka.h"
#include "UKoeffBase.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>

namespace {

// One "key: value" line of a section.
struct TEntry {
    QString Key;
    // Trimmed text after the first colon. Each continued line is added behind a '\n', so long
    // texts such as html keep their line breaks but lose their indentation.
    QString Value;
    // Line of the key itself; a fault in a continued part of the value is therefore reported at
    // the line where the entry starts.
    int Line = 0;
};

// A section as read: its kind, where it starts and its entries in order.
struct TSection {
    QString Kind;
    // Line of the [kind] header, used for faults that have no entry to point at, such as a missing
    // key.
    int Line = 0;
    std::vector<TEntry> Entries;
};

// Reads the values of one section by key and reports what is wrong with
// the file and line of the entry.
class TSectionReader {
public:
    // Refuses unknown keys before any value is read, so a misspelt optional key stops the reading
    // instead of silently giving its default. A key added to a section must also go into the list
    // passed here.
    TSectionReader(const TSection &section, const QString &fileName, const QStringList &keys)
        : FSection(section), FFile(fileName)
    {
        for (const TEntry &e : section.Entries)
            if (!keys.contains(e.Key))
                throw Fault(e.Line, QStringLiteral("unknown key \"%1\" in [%2]").arg(e.Key, section.Kind));
    }

    // Builds the exception but does not throw it; callers write "throw Fault(...)".
    ENormBaseText Fault(int line, const QString &message) const
    {
        return ENormBaseText(QStringLiteral("%1:%2: %3").arg(FFile).arg(line).arg(message));
    }
    ENormBaseText Fault(const QString &message) const { return Fault(FSection.Line, message); }

    // Returns the single entry of a key, or null if it is absent. It goes on scanning after a
    // match in order to refuse a second one, so keys that may repeat (range, variant, elements,
    // resource, cost) have to be read through All. The pointer leads into the section and lives as
    // long as it does.
    const TEntry *Find(const QString &key) const
    {
        const TEntry *found = nullptr;
        for (const TEntry &e : FSection.Entries)
            if (e.Key == key) {
                if (found)
                    throw Fault(e.Line, QStringLiteral("\"%1\" given twice").arg(key));
                found = &e;
            }
        return found;
    }
    std::vector<const TEntry *> All(const QString &key) const
    {
        std::vector<const TEntry *> all;
        for (const TEntry &e : FSection.Entries)
            if (e.Key == key)
                all.push_back(&e);
        return all;
    }
    bool Has(const QString &key) const { return Find(key) != nullptr; }
    // The default stands in only for an absent key: "note:" with nothing after it gives an empty
    // string, not def.
    QString Text(const QString &key, const QString &def = QString()) const
    {
        const TEntry *e = Find(key);
        return e ? e->Value : def;
    }
    // A key that is present but empty counts as missing, so callers can rely on a non-empty
    // result.
    QString Required(const QString &key) const
    {
        const TEntry *e = Find(key);
        if (!e || e->Value.isEmpty())
            throw Fault(QStringLiteral("[%1] needs \"%2\"").arg(FSection.Kind, key));
        return e->Value;
    }
    // Uses the C locale so that "1.5" reads the same whatever the user's regional settings are.
    // Empty text is not a number and throws. The entry is passed along only for its line, as text
    // may be just one piece of its value.
    double Number(const TEntry &e, const QString &text) const
    {
        bool ok = false;
        const double v = QLocale::c().toDouble(text.trimmed(), &ok);
        if (!ok)
            throw Fault(e.Line, QStringLiteral("\"%1\" is not a number").arg(text.trimmed()));
        return v;
    }
    // Falls back to def only if the key is absent; "a:" with no value is a fault, not 0.
    double Number(const QString &key, double def) const
    {
        const TEntry *e = Find(key);
        return e ? Number(*e, e->Value) : def;
    }
    // Text with a fraction or a value outside the range of int makes toInt fail and throws, so
    // nothing is rounded or cut off.
    int32_t Integer(const TEntry &e, const QString &text) const
    {
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        if (!ok)
            throw Fault(e.Line, QStringLiteral("\"%1\" is not a whole number").arg(text.trimmed()));
        return v;
    }
    int32_t Integer(const QString &key, int32_t def) const
    {
        const TEntry *e = Find(key);
        return e ? Integer(*e, e->Value) : def;
    }
    // An absent key means no. The words are compared exactly, so "Yes" or "1" is refused.
    bool Flag(const QString &key) const
    {
        const TEntry *e = Find(key);
        if (!e)
            return false;
        if (e->Value == u"yes")
            return true;
        if (e->Value == u"no")
            return false;
        throw Fault(e->Line, QStringLiteral("\"%1\" takes yes or no").arg(key));
    }
    TNbNames Names(const QString &prefix) const
    {
        return {Text(prefix + QStringLiteral(".ru")), Text(prefix + QStringLiteral(".ua"))};
    }
    // One of the words, as its index.
    int Choice(const QString &key, const QStringList &words, int def) const
    {
        // Callers cast the index straight to an enum, so the order of words must follow the enum's
        // values, and a new word has to go where its value stands. The comparison is
        // case-sensitive.
        const TEntry *e = Find(key);
        if (!e)
            return def;
        const int i = int(words.indexOf(e->Value));
        if (i < 0)
            throw Fault(e->Line, QStringLiteral("\"%1\" takes one of: %2").arg(key, words.join(u", ")));
        return i;
    }
    // "id=value; id=value" pairs.
    std::vector<std::pair<int32_t, QString>> Pairs(const TEntry &e, const QString &text) const
    {
        // Keeps the order of the text and does not look for repeated ids. "3=40; 5=60" gives (3,
        // "40") and (5, "60"); the values stay text because some callers split them further. A
        // closing ';' is tolerated, but a blank between two separators is not, as it holds no '='.
        std::vector<std::pair<int32_t, QString>> pairs;
        for (const QString &part : text.split(u';', Qt::SkipEmptyParts)) {
            const qsizetype eq = part.indexOf(u'=');
            if (eq < 0)
                throw Fault(e.Line, QStringLiteral("\"%1\" is not id=value").arg(part.trimmed()));
            pairs.emplace_back(Integer(e, part.left(eq)), part.mid(eq + 1).trimmed());
        }
        return pairs;
    }
    const TSection &Section() const { return FSection; }

private:
    // A reference, not a copy: the section must outlive the reader and any entry pointer taken
    // from it.
    const TSection &FSection;
    QString FFile;
};

// Splits by layout alone and knows no section kinds or keys. Text in column one starts a section
// or an entry, and indented text continues the entry above it.
std::vector<TSection> SplitSections(const QString &text, const QString &fileName)
{
    std::vector<TSection> sections;
    // "\r\n" stands first so that a Windows line end counts as one break; matched as two, it would
    // put every reported line number out.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(lineBreak);
    // Entry that continued lines extend. It points into a vector that may reallocate, so it is set
    // anew right after each push and cleared when a new section starts.
    TEntry *last = nullptr;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &raw = lines[i];
        const int lineNo = i + 1;
        const QString line = raw.trimmed();
        // Blank lines and comments are dropped before the indentation test, so they may stand
        // inside a continued value without ending it. A '#' further along a line is ordinary text.
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Tested before the header and key forms, so an indented "[x]" or "a: b" is part of the
        // value above. front() is valid here because the trimmed line is not empty.
        if (raw.front().isSpace()) {
            if (!last)
                throw ENormBaseText(QStringLiteral("%1:%2: a continued line without a key before it").arg(fileName).arg(lineNo));
            last->Value += u'\n' + line;
            continue;
        }
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            sections.push_back({line.mid(1, line.size() - 2).trimmed(), lineNo, {}});
            last = nullptr;
            continue;
        }
        const qsizetype colon = line.indexOf(u':');
        // Zero means an empty key and -1 no colon at all; both are refused, as is an entry before
        // the first header.
        if (colon <= 0 || sections.empty())
            throw ENormBaseText(QStringLiteral("%1:%2: expected \"key: value\" in a section").arg(fileName).arg(lineNo));
        // Only the first colon separates, so "note: see: a" keeps "see: a" as its value.
        sections.back().Entries.push_back({line.left(colon).trimmed(), line.mid(colon + 1).trimmed(), lineNo});
        last = &sections.back().Entries.back();
    }
    return sections;
}

// Shared by the sections that carry names in two languages; Names("name") reads exactly these two
// keys.
const QStringList NameKeys = {QStringLiteral("name.ru"), QStringLiteral("name.ua")};

// Joins a section's own keys to a shared list. The keys go through fromLatin1, so they must stay
// within Latin-1.
QStringList Keys(std::initializer_list<const char *> keys, const QStringList &more = {})
{
    QStringList list = more;
    for (const char *k : keys)
        list << QString::fromLatin1(k);
    return list;
}

// The kinds of costs by their words in the text, in the order of the codes.
const QStringList CostWords = {QStringLiteral("none"),         QStringLiteral("design"),
                               QStringLiteral("survey"),       QStringLiteral("survey-office"),
                               QStringLiteral("engeo"),        QStringLiteral("design-plan"),
                               QStringLiteral("engeo-office"), QStringLiteral("engeo-dstu"),
                               QStringLiteral("inspect-visual"), QStringLiteral("inspect-tool")};
// The index of a word is cast to TVidIzisk, so the order must follow that enum.
const QStringList SurveyWords = {QStringLiteral("none"), QStringLiteral("geology"), QStringLiteral("geophysics"),
                                 QStringLiteral("geodesy")};
// The index of a word is cast to TIziskType, so the order must follow that enum.
const QStringList SurveyTypeWords = {QStringLiteral("none"), QStringLiteral("field"), QStringLiteral("office"),
                                     QStringLiteral("lab")};

// A split of kinds of works: "id=percent" or "id=wd/wp/p" for the three
// stage slots (working documentation, working project, project).
void FillSplit(const TSectionReader &r, const TEntry &e, const QString &text, TCollProcentRasc &list)
{
    // "3=40" puts 40 into all three slots of kind 3, while "3=40/30/20" puts 40, 30 and 20 into
    // slots 0, 1 and 2. Two values are refused, since it would be unclear which stage is left out.
    // Items are added to whatever the list already holds.
    for (const auto &[id, value] : r.Pairs(e, text)) {
        auto item = std::make_unique<TProcentRasc>();
        item->ID = id;
        const QStringList stages = value.split(u'/');
        if (stages.size() != 1 && stages.size() != 3)
            throw r.Fault(e.Line, QStringLiteral("a share takes one value or three joined by /"));
        for (int slot = 0; slot < 3; ++slot)
            item->FValue[slot] = r.Number(e, stages[stages.size() == 1 ? 0 : slot]);
        list.Add(std::move(item));
    }
}

// "name | pairs".
std::pair<QString, QString> NamedList(const TSectionReader &r, const TEntry &e)
{
    // Only the first bar separates, and both sides come back trimmed. "Roof | 3=40" gives "Roof"
    // and "3=40", the latter ready for Pairs or FillSplit.
    const qsizetype bar = e.Value.indexOf(u'|');
    if (bar < 0)
        throw r.Fault(e.Line, QStringLiteral("expected \"name | list\""));
    return {e.Value.left(bar).trimmed(), e.Value.mid(bar + 1).trimmed()};
}

// Collects all "range" lines of a section, each of which may yield several low and high pairs. No
// lines give an empty result, and the callers turn that into a fault with their own wording.
std::vector<TNbRange> Ranges(const TSectionReader &r)
{
    std::vector<TNbRange> ranges;
    for (const TEntry *e : r.All(QStringLiteral("range"))) {
        QStringList low, high;
        // A book code alone is shorter than the check takes.
        const QString first = e->Value.section(u'*', 0, 0);
        // Only the part before the first '*' is checked. The second try with "-1" added lets a
        // bare book code stand for a range.
        if (!TObosnovVEZ::CheckObosnov(first) && !TObosnovVEZ::CheckObosnov(first + QStringLiteral("-1")))
            throw r.Fault(e->Line, QStringLiteral("\"%1\" is no basis code").arg(e->Value));
        // Fills the two lists in parallel: low[i] and high[i] are the ends of one range.
        ReadObosnovDiap(e->Value, low, high);
        for (qsizetype i = 0; i < low.size(); ++i)
            ranges.push_back({low[i], high[i]});
    }
    return ranges;
}

class TReader {
public:
    // One reader serves one text, because the current book is kept here. A new reader starts
    // without a book, so each file needs its own [book] before its tables and rates.
    TReader(TNormBase &base, const QString &fileName) : FBase(base), FFile(fileName) {}

    void Read(const TSection &s)
    {
        // Maps a section kind to the method that reads it; a new kind needs an entry here and a
        // method of this signature. It is static, so it is built once for all readers.
        static const QHash<QString, void (TReader::*)(const TSection &)> kinds = {
            {QStringLiteral("family"), &TReader::Family},
            {QStringLiteral("book"), &TReader::Book},
            {QStringLiteral("table"), &TReader::Table},
            {QStringLiteral("rate"), &TReader::Rate},
            {QStringLiteral("inspection"), &TReader::Inspection},
            {QStringLiteral("metal"), &TReader::Metal},
            {QStringLiteral("correction"), &TReader::Correction},
            {QStringLiteral("folder"), &TReader::Folder},
            {QStringLiteral("coefficient"), &TReader::Coefficient},
            {QStringLiteral("techpart"), &TReader::TechPart},
            {QStringLiteral("workkind"), &TReader::WorkKind},
            {QStringLiteral("element"), &TReader::Element},
            {QStringLiteral("smr-tabletype"), &TReader::SmrTableType},
            {QStringLiteral("smr-date"), &TReader::SmrDate},
            {QStringLiteral("smr-cost"), &TReader::SmrCost},
            {QStringLiteral("smr-index"), &TReader::SmrIndex},
        };
        const auto it = kinds.find(s.Kind);
        if (it == kinds.end())
            throw ENormBaseText(QStringLiteral("%1:%2: unknown section [%3]").arg(FFile).arg(s.Line).arg(s.Kind));
        (this->*it.value())(s);
    }

private:
    void Family(const TSection &s)
    {
        const TSectionReader r(s, FFile, Keys({"tpbook"}, NameKeys));
        FBase.Families.push_back({r.Integer(QStringLiteral("tpbook"), 0), r.Names(QStringLiteral("name"))});
    }

    void Book(const TSection &s)
    {
        // Accepts a code that forms a valid basis code with "-1" added, or a price list of letters
        // alone. The family may be left out and is then derived from the code.
        const TSectionReader r(s, FFile, Keys({"code", "family", "state", "state.comment", "tech.html"}, NameKeys));
        const QString code = r.Required(QStringLiteral("code"));
        // A book code is one group of the full code: four characters at
        // most. A price list priced inside the program (the automation one,
        // "АСУ") has a code of letters alone and no tables of rates.
        const bool priceList = std::all_of(code.begin(), code.end(), [](QChar c) { return c.isLetter(); });
        if (code.size() > 4 || (!priceList && !TObosnovVEZ::CheckObosnov(code + QStringLiteral("-1"))))
            throw r.Fault(QStringLiteral("\"%1\" is no book code").arg(code));
        TNbBook book;
        // Stored in the form GetBook returns, because CodeInBook and CheckNormBase compare it with
        // the result of the same call.
        book.Code = TObosnovVEZ::GetBook(TObosnovVEZ::MakeFullObosnov(code));
        book.TpBook = r.Integer(QStringLiteral("family"), TObosnovVEZ::GetTPBook(TObosnovVEZ::MakeFullObosnov(code)));
        book.Name = r.Names(QStringLiteral("name"));
        book.State = r.Integer(QStringLiteral("state"), 0);
        book.StateComment = r.Text(QStringLiteral("state.comment"));
        // The extension is set only together with the document, so a book without "tech.html"
        // keeps both fields at their initial values.
        if (r.Has(QStringLiteral("tech.html"))) {
            book.TechDoc = r.Text(QStringLiteral("tech.html")).toUtf8();
            book.TechExt = QStringLiteral(".htm");
        }
        FBase.Books.push_back(std::move(book));
        // Taken after the push, since growing Books may move the earlier ones and leave an older
        // pointer dangling.
        FBook = &FBase.Books.back();
    }

    // The full code of a table or rate section of the current book.
    QString CodeInBook(const TSectionReader &r)
    {
        // Checks in a fixed order: the code must be well formed before it is expanded, and a book
        // must exist before its code is compared. Callers may use FBook freely once this has
        // returned.
        const QString code = r.Required(QStringLiteral("code"));
        if (!TObosnovVEZ::CheckObosnov(code))
            throw r.Fault(QStringLiteral("\"%1\" is no basis code").arg(code));
        const QString full = TObosnovVEZ::MakeFullObosnov(code);
        if (!FBook)
            throw r.Fault(QStringLiteral("[%1] before every [book]").arg(r.Section().Kind));
        // A code carries its own book, so a section placed under the wrong [book] is caught here
        // instead of landing in that book.
        if (TObosnovVEZ::GetBook(full) != FBook->Code)
            throw r.Fault(QStringLiteral("%1 does not lie in the book above it").arg(code));
        return full;
    }

    void Table(const TSection &s)
    {
        const TSectionReader r(s, FFile, Keys({"code", "state"}, NameKeys));
        const QString full = CodeInBook(r);
        // Tables are kept in the book apart from its rates; whether a rate has its table is seen
        // only in CheckNormBase.
        FBook->Tables.push_back({full, 0, r.Names(QStringLiteral("name")), r.Integer(QStringLiteral("state"), 0)});
    }

    // Names and units of every kind of record.
    void Common(const TSectionReader &r, TIBRascenkaParent &rec, const QString &full)
    {
        // Call it after CodeInBook, as it reads the family from FBook. A name in one language is
        // enough. Units are left to the callers, since metal records keep them in EdIzm and the
        // others in Size.
        rec.setObosnov(full);
        rec.tpBook = FBook->TpBook;
        const TNbNames name = r.Names(QStringLiteral("name"));
        rec.SetName(0, name.Ru);
        rec.SetName(1, name.Ua);
        if (name.Ru.isEmpty() && name.Ua.isEmpty())
            throw r.Fault(QStringLiteral("a record needs a name"));
    }

    // Builds the record completely before handing it to the book, so a fault halfway through adds
    // nothing to Rates.
    void Rate(const TSection &s)
    {
        const TSectionReader r(s, FFile,
                               Keys({"code", "unit.ru", "unit.ua", "a", "b", "min", "max", "kp", "kwp", "kwd", "costs",
                                     "survey", "survey.type", "price.field", "price.office", "price.lab",
                                     "composition.ru", "composition.ua", "category.ru", "category.ua", "formula",
                                     "wage", "labour", "works", "variant", "elements", "state"},
                                    NameKeys));
        const QString full = CodeInBook(r);
        auto rec = std::make_unique<TIBRascenkaUa>();
        // Comes before any field is filled, so that the values read below are set on a cleared
        // record.
        rec->ClearRasc();
        Common(r, *rec, full);
        rec->Size[0] = r.Text(QStringLiteral("unit.ru"));
        rec->Size[1] = r.Text(QStringLiteral("unit.ua"));
        rec->A = r.Number(QStringLiteral("a"), 0);
        rec->B = r.Number(QStringLiteral("b"), 0);
        rec->MinO = r.Number(QStringLiteral("min"), 0);
        // Left out, the upper bound becomes -1 while the lower one becomes 0, so a missing "max"
        // differs from "max: 0".
        rec->MaxO = r.Number(QStringLiteral("max"), -1);
        // The three keys go to k1, k2 and k4 in the order project, working project, working
        // documentation. That is the reverse of the slots in a split, which begin with the working
        // documentation.
        rec->k1 = r.Number(QStringLiteral("kp"), 1);
        rec->k2 = r.Number(QStringLiteral("kwp"), 1);
        rec->k4 = r.Number(QStringLiteral("kwd"), 1);
        rec->VidZatrat = static_cast<TVidZatrat>(r.Choice(QStringLiteral("costs"), CostWords, vzProj));
        rec->VidIzisk = static_cast<TVidIzisk>(r.Choice(QStringLiteral("survey"), SurveyWords, viNone));
        rec->IziskType = static_cast<TIziskType>(r.Choice(QStringLiteral("survey.type"), SurveyTypeWords, tpIzskNone));
        // The three prices are stored by TIziskType value and are read whatever "survey.type"
        // says.
        rec->CenaIzisk[tpIzskPolev] = r.Number(QStringLiteral("price.field"), 0);
        rec->CenaIzisk[tpIzskKamer] = r.Number(QStringLiteral("price.office"), 0);
        rec->CenaIzisk[tpIzskLab] = r.Number(QStringLiteral("price.lab"), 0);
        for (int l = 0; l < 2; ++l) {
            const QString lang = l == 0 ? QStringLiteral(".ru") : QStringLiteral(".ua");
            rec->Sostav[l] = r.Text(QStringLiteral("composition") + lang);
            rec->Category[l] = r.Text(QStringLiteral("category") + lang);
        }
        rec->FormulaCalc = r.Text(QStringLiteral("formula"));
        rec->SumZP = r.Number(QStringLiteral("wage"), 0);
        rec->Trud = r.Number(QStringLiteral("labour"), 0);
        // The main split goes into the record's own Proc and may be given once. Each "variant"
        // line below adds a further, named split to CollProc.
        if (const TEntry *e = r.Find(QStringLiteral("works")))
            FillSplit(r, *e, e->Value, *rec->Proc);
        for (const TEntry *e : r.All(QStringLiteral("variant"))) {
            const auto [name, list] = NamedList(r, *e);
            TCollProcentRasc split;
            split.Name = name;
            FillSplit(r, *e, list, split);
            rec->CollProc->Add(split);
        }
        // Each line makes one named set, such as "Frame | 2=35; 4=65" with elements 2 and 4.
        // CheckNormBase later requires these ids to be among the [element] sections.
        for (const TEntry *e : r.All(QStringLiteral("elements"))) {
            const auto [name, list] = NamedList(r, *e);
            TCollConstructiv set;
            set.NameColl = name;
            for (const auto &[id, value] : r.Pairs(*e, list)) {
                auto element = std::make_unique<TConstructivElement>();
                element->SetId(id);
                element->SetValue(r.Number(*e, value));
                set.AddItem(std::move(element));
            }
            rec->ProjPart->AddItem(set);
        }
        FBook->Rates.push_back({std::move(rec), r.Integer(QStringLiteral("state"), 0)});
    }

    void Inspection(const TSection &s)
    {
        // Reads an inspection record: unlike a rate it has no price keys of its own but a list of
        // resources, at least one of them.
        const TSectionReader r(s, FFile, Keys({"code", "unit.ru", "unit.ua", "size", "resource", "state"}, NameKeys));
        const QString full = CodeInBook(r);
        auto rec = std::make_unique<TIBRascenkaObserve>();
        Common(r, *rec, full);
        rec->Size[0] = r.Text(QStringLiteral("unit.ru"));
        rec->Size[1] = r.Text(QStringLiteral("unit.ua"));
        rec->SizeVal = r.Integer(QStringLiteral("size"), 1);
        // id | name ru | name ua | unit ru | unit ua | norm | size value
        for (const TEntry *e : r.All(QStringLiteral("resource"))) {
            // Empty fields are kept, so a resource without a Ukrainian name still has seven:
            // "1|Name||h||0.5|10". The id, norm and size value must be filled, as empty text is
            // not a number.
            const QStringList f = e->Value.split(u'|');
            if (f.size() != 7)
                throw r.Fault(e->Line, QStringLiteral("a resource has 7 fields joined by |"));
            auto res = std::make_unique<TResObserve>();
            res->id = r.Integer(*e, f[0]);
            res->Name[0] = f[1].trimmed();
            res->Name[1] = f[2].trimmed();
            res->Size[0] = f[3].trimmed();
            res->Size[1] = f[4].trimmed();
            res->Value = r.Number(*e, f[5]);
            res->SizeVal = r.Integer(*e, f[6]);
            rec->Res->Add(std::move(res));
        }
        if (rec->Res->GetCount() == 0)
            throw r.Fault(QStringLiteral("an inspection record needs a resource"));
        FBook->Rates.push_back({std::move(rec), r.Integer(QStringLiteral("state"), 0)});
    }

    void Metal(const TSection &s)
    {
        // Reads a metal record, whose costs form a table of novelty group by complexity group. The
        // table must be complete, so each group needs its own line.
        const TSectionReader r(
            s, FFile, Keys({"code", "object.ru", "object.ua", "unit.ru", "unit.ua", "cost", "state"}, NameKeys));
        const QString full = CodeInBook(r);
        auto rec = std::make_unique<TIBRascenkaKonstMetal>();
        rec->ClearRasc();
        Common(r, *rec, full);
        rec->ObjNorm[0] = r.Text(QStringLiteral("object.ru"));
        rec->ObjNorm[1] = r.Text(QStringLiteral("object.ua"));
        rec->EdIzm[0] = r.Text(QStringLiteral("unit.ru"));
        rec->EdIzm[1] = r.Text(QStringLiteral("unit.ua"));
        // One line per novelty group: the group's letter | six costs by
        // complexity group.
        static const QStringList groups = {QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В"),
                                           QStringLiteral("Г"), QStringLiteral("Д")};
        QSet<int> seen;
        for (const TEntry *e : r.All(QStringLiteral("cost"))) {
            const auto [letter, list] = NamedList(r, *e);
            // The position in groups is the row of the cost table. The letters are Cyrillic, and a
            // Latin look-alike gives -1 and is refused.
            const int g = int(groups.indexOf(letter));
            // Empty parts are kept here, so a closing ';' makes one cost too many and is refused
            // instead of passing unnoticed.
            const QStringList costs = list.split(u';');
            if (g < 0 || costs.size() != TIBRascenkaKonstMetal::HardCount || seen.contains(g))
                throw r.Fault(e->Line, QStringLiteral("expected \"А..Д | six costs joined by ;\", each group once"));
            seen.insert(g);
            for (int h = 0; h < TIBRascenkaKonstMetal::HardCount; ++h)
                rec->SetCost(g, h, r.Number(*e, costs[h]));
        }
        // Repeats and unknown letters are already refused above, so the count alone proves that no
        // group is missing.
        if (seen.size() != TIBRascenkaKonstMetal::NoviznaCount)
            throw r.Fault(QStringLiteral("a metal record needs the costs of all five novelty groups"));
        FBook->Rates.push_back({std::move(rec), r.Integer(QStringLiteral("state"), 0)});
    }

    void Correction(const TSection &s)
    {
        // Reads a correction with its value, the kinds of works it applies to and the ranges of
        // codes it is linked to.
        const TSectionReader r(
            s, FFile, Keys({"code", "print.ru", "print.ua", "value", "formula", "type", "works", "range"}, NameKeys));
        const QString code = r.Required(QStringLiteral("code"));
        if (!TObosnovVEZ::CheckObosnov(code))
            throw r.Fault(QStringLiteral("\"%1\" is no correction code").arg(code));
        auto p = std::make_unique<TPopravka>();
        p->Code = TObosnovVEZ::MakeFullObosnov(code);
        const TNbNames name = r.Names(QStringLiteral("name"));
        const TNbNames print = r.Names(QStringLiteral("print"));
        p->Name[0] = name.Ru;
        p->Name[1] = name.Ua;
        p->PrnName[0] = print.Ru;
        p->PrnName[1] = print.Ua;
        p->FValue = p->FDefVal = r.Number(QStringLiteral("value"), 1);
        // Required runs even if a formula is given, since arguments are evaluated before the call.
        // A correction therefore always needs "value", and the 1 in the line above never takes
        // effect. With "value: 1.15" and no formula, the formula is the text "1.15".
        p->Formula = r.Text(QStringLiteral("formula"), r.Required(QStringLiteral("value")));
        p->TypeCalc = static_cast<uint8_t>(r.Integer(QStringLiteral("type"), 0));
        p->TypeCalcValue = ktcValue;
        if (const TEntry *e = r.Find(QStringLiteral("works"))) {
            // Going through Integer and back to text refuses anything that is no number and drops
            // stray blanks, so " 3" is stored as "3".
            for (const QString &id : e->Value.split(u';', Qt::SkipEmptyParts))
                p->ProcArr << QString::number(r.Integer(*e, id));
            p->PoprToProc = true;
        }
        TNbCorrection c{std::move(p), Ranges(r)};
        if (c.Links.empty())
            throw r.Fault(QStringLiteral("a correction needs a range"));
        FBase.Corrections.push_back(std::move(c));
    }

    // What folders and coefficients share.
    std::unique_ptr<TKoefficent> KoeffCommon(const TSectionReader &r, bool folder)
    {
        // Fills the fields both kinds of section have and settles the parent. It does not look the
        // parent up; CheckNormBase does that once all the files are read.
        auto k = std::make_unique<TKoefficent>();
        k->Code = r.Required(QStringLiteral("code"));
        k->BaseKind = r.Integer(QStringLiteral("kind"), folder ? 1 : 0);
        // The last digit of a kind tells folders from coefficients: 1 is a folder. Kind 301 in
        // [coefficient] or 300 in [folder] is refused.
        if ((k->BaseKind % 10 == 1) != folder)
            throw r.Fault(QStringLiteral("kind %1 is not a %2").arg(k->BaseKind).arg(r.Section().Kind));
        const QString parent = r.Required(QStringLiteral("parent"));
        // "root" spares the text from naming the root's code: with kind 301 it becomes the root of
        // the 300 group. Any other parent is taken as written.
        k->CodeParent = parent == u"root" ? KoeffRootOfKind(k->BaseKind) : parent;
        // Reached only through "root" with a kind KoeffRootOfKind does not know, because Required
        // lets no empty parent pass.
        if (k->CodeParent.isEmpty())
            throw r.Fault(QStringLiteral("kind %1 has no root").arg(k->BaseKind));
        const TNbNames name = r.Names(QStringLiteral("name"));
        const TNbNames print = r.Names(QStringLiteral("print"));
        k->Name[0] = name.Ru;
        k->Name[1] = name.Ua;
        // The printed name falls back to the plain one separately for each language.
        k->PrnName[0] = print.Ru.isEmpty() ? name.Ru : print.Ru;
        k->PrnName[1] = print.Ua.isEmpty() ? name.Ua : print.Ua;
        k->Num = r.Integer(QStringLiteral("num"), 0);
        k->DocVer = 1;
        return k;
    }

    void Folder(const TSection &s)
    {
        const TSectionReader r(s, FFile, Keys({"code", "kind", "parent", "num", "current"}, NameKeys));
        auto k = KoeffCommon(r, true);
        if (r.Flag(QStringLiteral("current"))) {
            // Looks at the base rather than the section, so a second current folder is refused
            // even if it comes from another file.
            if (!FBase.CurrentIndexSet.isEmpty())
                throw r.Fault(QStringLiteral("a second current index set"));
            FBase.CurrentIndexSet = k->Code;
        }
        FBase.Koeffs.push_back(std::move(k));
    }

    void Coefficient(const TSection &s)
    {
        const TSectionReader r(s, FFile,
                               Keys({"code", "kind", "parent", "num", "print.ru", "print.ua", "value", "formula",
                                     "level", "costs", "book", "books", "labour", "note"},
                                    NameKeys));
        auto k = KoeffCommon(r, false);
        k->FValue = k->FDefVal = r.Number(QStringLiteral("value"), 1);
        // Without a formula the text of the value is used, and "1" if that is absent too, which
        // matches the default of FValue. "value: 0.9" gives 0.9 as a number and "0.9" as formula.
        k->Formula = k->FormulaInit = r.Text(QStringLiteral("formula"), r.Text(QStringLiteral("value"), QStringLiteral("1")));
        // The level goes through the setter first, and the value that arrives in Level is the one
        // checked.
        k->set_LevelI(r.Integer(QStringLiteral("level"), 0));
        if (!QList<int>{0, 500, 1000, 2000}.contains(k->Level))
            throw r.Fault(QStringLiteral("a level is 0, 500, 1000 or 2000"));
        if (r.Flag(QStringLiteral("labour")))
            k->KindKoef = 2;
        k->vzK = static_cast<TVidZatrat>(r.Choice(QStringLiteral("costs"), CostWords, vzNone));
        k->Sbornik = r.Text(QStringLiteral("book"));
        // Checked on the code as written, since expanding it first would hide that more than a
        // book was given.
        if (k->Sbornik.size() > 4 || k->Sbornik.contains(u'-'))
            throw r.Fault(QStringLiteral("\"%1\" is no book code").arg(k->Sbornik));
        if (!k->Sbornik.isEmpty())
            k->Sbornik = TObosnovVEZ::GetBook(TObosnovVEZ::MakeFullObosnov(k->Sbornik));
        // The coefficient's record keeps a collection of a departmental
        // price list only; any other would be lost on reading it back.
        if (!k->Sbornik.isEmpty() && !TKoefficent::IsKoefVedomstPos(k->Sbornik))
            throw r.Fault(QStringLiteral("book %1 is no departmental price list").arg(k->Sbornik));
        k->ListSb = r.Text(QStringLiteral("books"));
        k->Prim = r.Text(QStringLiteral("note"));
        FBase.Koeffs.push_back(std::move(k));
    }

    void TechPart(const TSection &s)
    {
        // Links a piece of html to one or more ranges of codes. The html may run over many
        // indented lines.
        const TSectionReader r(s, FFile, Keys({"code", "type", "range", "html"}));
        TNbTechPart part;
        part.Code = r.Integer(QStringLiteral("code"), 0);
        part.Type = r.Integer(QStringLiteral("type"), 10);
        // The type defaults to 10, and only the five listed types are accepted.
        if (!QList<int>{10, 20, 30, 40, 50}.contains(part.Type))
            throw r.Fault(QStringLiteral("a technical part is of type 10, 20, 30, 40 or 50"));
        part.Html = r.Required(QStringLiteral("html"));
        part.Links = Ranges(r);
        if (part.Links.empty())
            throw r.Fault(QStringLiteral("a technical part needs a range"));
        FBase.TechParts.push_back(std::move(part));
    }

    // Shared by the three lists that hold nothing but an id and names. The id must be given
    // explicitly, because a default of 0 would pass for a real id.
    TNbNamedId NamedId(const TSection &s)
    {
        const TSectionReader r(s, FFile, Keys({"id"}, NameKeys));
        if (!r.Has(QStringLiteral("id")))
            throw r.Fault(QStringLiteral("[%1] needs \"id\"").arg(s.Kind));
        return {r.Integer(QStringLiteral("id"), 0), r.Names(QStringLiteral("name"))};
    }
    void WorkKind(const TSection &s) { FBase.WorkKinds.push_back(NamedId(s)); }
    void Element(const TSection &s) { FBase.ConstElements.push_back(NamedId(s)); }
    void SmrTableType(const TSection &s) { FBase.SmrTableTypes.push_back(NamedId(s)); }

    void SmrDate(const TSection &s)
    {
        const TSectionReader r(s, FFile, Keys({"id", "type", "date", "letter.ru", "letter.ua", "note"}));
        TNbSmrDate d;
        d.Id = r.Integer(QStringLiteral("id"), 0);
        d.TableType = r.Integer(QStringLiteral("type"), 0);
        // fromString gives an invalid date both for a wrong layout and for a day that does not
        // exist, such as 2001-02-30, so one test covers both.
        d.Date = QDate::fromString(r.Required(QStringLiteral("date")), Qt::ISODate);
        if (!d.Date.isValid())
            throw r.Fault(QStringLiteral("a date is written yyyy-mm-dd"));
        d.Letter = r.Names(QStringLiteral("letter"));
        d.Note = r.Text(QStringLiteral("note"));
        FBase.SmrDates.push_back(d);
    }

    void SmrCost(const TSection &s)
    {
        const TSectionReader r(s, FFile, Keys({"id", "date", "num", "sum", "type"}, NameKeys));
        TNbSmrCost c;
        c.Id = r.Integer(QStringLiteral("id"), 0);
        // Refers to the id of an [smr-date] section, which may stand before or after this one, as
        // the link is checked only in CheckNormBase.
        c.DateId = r.Integer(QStringLiteral("date"), 0);
        c.Num = r.Integer(QStringLiteral("num"), 0);
        c.City = r.Names(QStringLiteral("name"));
        c.Summa = r.Number(QStringLiteral("sum"), 0);
        c.TableType = r.Integer(QStringLiteral("type"), 0);
        FBase.SmrCosts.push_back(c);
    }

    // One year of monthly indices of a table type: up to twelve values
    // from January on.
    void SmrIndex(const TSection &s)
    {
        const TSectionReader r(s, FFile, Keys({"year", "type", "months"}));
        const QString year = r.Required(QStringLiteral("year"));
        const TEntry *e = r.Find(QStringLiteral("months"));
        if (!e)
            throw r.Fault(QStringLiteral("[smr-index] needs \"months\""));
        const QStringList values = e->Value.split(u';', Qt::SkipEmptyParts);
        // Fewer than twelve values are accepted, so a year that is not over can be entered as far
        // as it is known.
        if (values.size() > 12)
            throw r.Fault(e->Line, QStringLiteral("a year has twelve months"));
        // One record is made per value: "110; 112; 115" gives months 1, 2 and 3 of that year. The
        // type is 3 if not given.
        for (int m = 0; m < values.size(); ++m)
            FBase.SmrIndex.push_back({year, m + 1, r.Integer(QStringLiteral("type"), 3), r.Number(*e, values[m])});
    }

    TNormBase &FBase;
    QString FFile;
    // Last book read, or null before the first one. It points into FBase.Books, so nothing else
    // may add to that vector while a reader is at work.
    TNbBook *FBook = nullptr;
};

// Reports each repeat after the first, so a key given three times makes two messages. The key
// function returns text, which lets numeric ids and codes share one set.
template <class T, class Key>
void Duplicates(const std::vector<T> &items, Key key, const QString &what, QStringList &faults)
{
    QSet<QString> seen;
    for (const T &item : items) {
        const QString k = key(item);
        if (seen.contains(k))
            faults << QStringLiteral("%1 %2 given twice").arg(what, k);
        seen.insert(k);
    }
}

} // namespace

// Dividing and multiplying by 10 drops the last digit, so a folder and a coefficient of the same
// group share a root: 321 and 320 both give 320. An unknown group gives an empty string, which
// KoeffCommon turns into a fault.
QString KoeffRootOfKind(int kind)
{
    switch (kind / 10 * 10) {
    case 0:
    case 200:
        return KoeffRootCode;
    case 300:
        return QStringLiteral("600D57F0-27AD-4BCF-AF66-04153AB40A8A");
    case 310:
        return QStringLiteral("4EB149A8-CD37-4A42-9665-669FB5228F84");
    case 320:
        return QStringLiteral("AF379E36-100F-43A4-A5E9-9A530E0B458B");
    case 330:
        return QStringLiteral("5D1E75A3-A2BC-45FD-AF10-CF2D3B45ECB3");
    case 340:
        return QStringLiteral("3DF422AA-1E0D-4D48-A23F-FC468510B408");
    default:
        return QString();
    }
}

// Adds to whatever the base already holds, so several texts can build one base. It does not call
// CheckNormBase, and after an exception the sections read before the fault stay in the base.
void ReadNormBaseText(TNormBase &base, const QString &text, const QString &fileName)
{
    TReader reader(base, fileName);
    for (const TSection &s : SplitSections(text, fileName))
        reader.Read(s);
}

TNormBase ReadNormBaseDir(const QString &dir)
{
    const QDir folder(dir);
    if (!folder.exists())
        throw ENormBaseText(QStringLiteral("The folder of the normative base %1 does not exist").arg(dir));
    TNormBase base;
    // Sorted by name so that the result does not depend on the file system. The order carries
    // meaning: a folder has to be in the same file as its coefficients or an earlier one.
    const QStringList files = folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        throw ENormBaseText(QStringLiteral("The folder %1 holds no normative base texts").arg(dir));
    for (const QString &name : files) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw ENormBaseText(QStringLiteral("%1 cannot be read").arg(file.fileName()));
        // The bare file name is passed on, so messages read "name:line: text" without the path.
        ReadNormBaseText(base, QString::fromUtf8(file.readAll()), name);
    }
    // Runs once all files are in, since references may cross from one file to another. The faults
    // are thrown together, one to a line.
    const QStringList faults = CheckNormBase(base);
    if (!faults.isEmpty())
        throw ENormBaseText(faults.join(u'\n'));
    return base;
}

// Changes nothing and throws nothing of its own; an empty list means that no fault was found. It
// works on a base from any source, not only one read from text.
QStringList CheckNormBase(const TNormBase &base)
{
    QStringList faults;
    // Gathered before any check, so these lists may stand anywhere in the texts, before or after
    // the sections that refer to them.
    QSet<int> families, workKinds, elements, dates;
    for (const TNbFamily &f : base.Families)
        families.insert(f.TpBook);
    for (const TNbNamedId &w : base.WorkKinds)
        workKinds.insert(w.Id);
    for (const TNbNamedId &e : base.ConstElements)
        elements.insert(e.Id);
    for (const TNbSmrDate &d : base.SmrDates)
        dates.insert(d.Id);
    Duplicates(base.Families, [](const TNbFamily &f) { return QString::number(f.TpBook); }, QStringLiteral("family"),
               faults);
    Duplicates(base.Books, [](const TNbBook &b) { return b.Code; }, QStringLiteral("book"), faults);

    // Codes of tables and rates must be unique over the whole base, so these sets are kept across
    // books.
    QSet<QString> books, tables, rates;
    for (const TNbBook &b : base.Books) {
        books.insert(b.Code);
        if (!families.contains(b.TpBook))
            faults << QStringLiteral("book %1: family %2 is not listed").arg(b.Code).arg(b.TpBook);
        // All tables of a book are entered before its rates are looked at. Within one book the
        // order of [table] and [rate] is therefore free.
        for (const TNbTable &t : b.Tables) {
            if (tables.contains(t.Code))
                faults << QStringLiteral("table %1 given twice").arg(t.Code);
            tables.insert(t.Code);
        }
        for (const TNbRate &r : b.Rates) {
            const QString code = r.Record->FullObosnov();
            // A rate may not share its code with a table either, as both are full codes of the
            // same form.
            if (rates.contains(code) || tables.contains(code))
                faults << QStringLiteral("rate %1 given twice").arg(code);
            rates.insert(code);
            // Cuts the rate's code back to book and table, then expands it again to the form in
            // which table codes are stored.
            const QString table = TObosnovVEZ::MakeFullObosnov(TObosnovVEZ::GetRascBookTable(code));
            if (!tables.contains(table))
                faults << QStringLiteral("rate %1: its table is not listed before it").arg(code);
            // The cast gives null for a record that is no TIBRascenka, and such a record skips the
            // checks of splits and element sets.
            if (const auto *rate = dynamic_cast<const TIBRascenka *>(r.Record.get())) {
                const auto checkSplit = [&](const TCollProcentRasc &split) {
                    // An item with ID -1 is accepted without being listed among the kinds of
                    // works.
                    for (int i = 0; i < split.GetCount(); ++i)
                        if (split.GetItem(i)->ID != -1 && !workKinds.contains(split.GetItem(i)->ID))
                            faults << QStringLiteral("rate %1: kind of works %2 is not listed")
                                          .arg(code)
                                          .arg(split.GetItem(i)->ID);
                };
                checkSplit(*rate->Proc);
                for (int i = 0; i < rate->CollProc->GetCount(); ++i)
                    checkSplit(*rate->CollProc->GetItem(i));
                for (int i = 0; i < rate->ProjPart->GetCount(); ++i) {
                    const TCollConstructiv *set = rate->ProjPart->GetItem(i);
                    for (int j = 0; j < set->GetCount(); ++j)
                        if (!elements.contains(set->Getitem(j)->Id()))
                            faults << QStringLiteral("rate %1: constructive element %2 is not listed")
                                          .arg(code)
                                          .arg(set->Getitem(j)->Id());
                }
            }
        }
    }
    const auto checkRanges = [&](const std::vector<TNbRange> &links, const QString &what) {
        // Both ends must lie in the same book, and that book must be listed. The codes themselves
        // need not match an existing rate or table.
        for (const TNbRange &l : links)
            if (!books.contains(TObosnovVEZ::GetBook(l.Low)) || TObosnovVEZ::GetBook(l.Low) != TObosnovVEZ::GetBook(l.High))
                faults << QStringLiteral("%1: the range %2..%3 lies in no single book").arg(what, l.Low, l.High);
    };
    Duplicates(base.Corrections, [](const TNbCorrection &c) { return c.Popr->Code; }, QStringLiteral("correction"),
               faults);
    for (const TNbCorrection &c : base.Corrections) {
        checkRanges(c.Links, QStringLiteral("correction ") + c.Popr->Code);
        for (const QString &id : c.Popr->ProcArr)
            if (!workKinds.contains(id.toInt()))
                faults << QStringLiteral("correction %1: kind of works %2 is not listed").arg(c.Popr->Code, id);
    }
    Duplicates(base.TechParts, [](const TNbTechPart &t) { return QString::number(t.Code); },
               QStringLiteral("technical part"), faults);
    for (const TNbTechPart &t : base.TechParts)
        checkRanges(t.Links, QStringLiteral("technical part %1").arg(t.Code));

    Duplicates(base.Koeffs, [](const std::unique_ptr<TKoefficent> &k) { return k->Code; },
               QStringLiteral("coefficient"), faults);
    // Filled as the loop goes, so a parent has to come earlier in the list. As a folder is entered
    // only after its own check, one that names itself as parent is reported, and a closed ring of
    // folders cannot pass.
    QSet<QString> folders;
    for (const auto &k : base.Koeffs) {
        // The root must be that of the item's own kind; the root of another group is reported like
        // an unlisted folder.
        const bool atRoot = k->CodeParent == KoeffRootOfKind(k->BaseKind);
        if (!atRoot && !folders.contains(k->CodeParent))
            faults << QStringLiteral("coefficient %1: folder %2 is not listed before it").arg(k->Code, k->CodeParent);
        if (k->get_IsFolderI())
            folders.insert(k->Code);
    }
    // Checked after the loop, when the set of folders is complete.
    if (!base.CurrentIndexSet.isEmpty() && !folders.contains(base.CurrentIndexSet))
        faults << QStringLiteral("the current index set %1 is no folder").arg(base.CurrentIndexSet);

    Duplicates(base.WorkKinds, [](const TNbNamedId &n) { return QString::number(n.Id); },
               QStringLiteral("kind of works"), faults);
    Duplicates(base.ConstElements, [](const TNbNamedId &n) { return QString::number(n.Id); },
               QStringLiteral("constructive element"), faults);
    Duplicates(base.SmrDates, [](const TNbSmrDate &d) { return QString::number(d.Id); },
               QStringLiteral("construction-cost date"), faults);
    // Sections without an id all get 0, so the second such cost shows up here as a repeat.
    Duplicates(base.SmrCosts, [](const TNbSmrCost &c) { return QString::number(c.Id); },
               QStringLiteral("construction cost"), faults);
    for (const TNbSmrCost &c : base.SmrCosts)
        if (!dates.contains(c.DateId))
            faults << QStringLiteral("construction cost %1: date %2 is not listed").arg(c.Id).arg(c.DateId);
    return faults;
}
