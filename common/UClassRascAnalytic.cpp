/*
 * Holds the analytic variables of an estimate, saves and loads them, and fills a collection from
 * constant tables. A saved collection is one property whose payload is a count followed by the
 * variables' own property records, each closed by its own end marker. Reading must therefore
 * follow the same nesting and the same order of texts as writing. The constant tables also feed a
 * process-wide list of names, made from the NowSt groups only and independent of any collection.
 */
#include "UClassRascAnalytic.h"

#include "Util.h"
#include "UtilSaveStream.h"
#include "uConstVars.h"

#include <QSet>


// ---------------------------------------------------------------------------
// TRascAnalytic

void TRascAnalytic::Clear()
{
    FDiscr.clear();
    FDiscrshort.clear();
    FFormula.clear();
    FFormulaDig.clear();
    FKindVar = vKind_User;
}

QString TRascAnalytic::GetValueSt() const { return FormatFloat(QStringLiteral("#0.00"), FValue); }

void TRascAnalytic::SaveToStream(TStream &stream) const
{
    // The texts are gathered in the payload first, and Put(1) then writes them as property 1.
    // Their order must match the reads in LoadFromStream, since nothing in the payload tells them
    // apart.
    TPropertyWriter w(stream);
    StrToStream(w.Payload(), FVarName);
    StrToStream(w.Payload(), FDiscr);
    StrToStream(w.Payload(), FDiscrshort);
    w.Put(1);
    w.End();
}

void TRascAnalytic::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code; (code = GetPropertyS(stream, p)) != END_OF_PROPERTY;) {
        // Properties with other codes are passed over, and the loop goes on to the end marker.
        if (code == 1) {
            FVarName = StrFromStream(p);
            FDiscr = StrFromStream(p);
            FDiscrshort = StrFromStream(p);
        }
    }
    // The kind is not stored, so a built-in variable that is saved and loaded comes back as a user
    // one and then appears in GetVarNamesList.
    FKindVar = vKind_User;
}

// ---------------------------------------------------------------------------
// TCollRascAnalytic

void TCollRascAnalytic::AddA(std::unique_ptr<TRascAnalytic> item) { FItems.push_back(std::move(item)); }

// Gives null for an index out of range. The collection keeps ownership; the pointer survives later
// AddA calls, because growth moves the unique_ptrs and not the variables, but it dies with Clear.
TRascAnalytic *TCollRascAnalytic::GetItemA(int index) const
{
    return index >= 0 && index < Count() ? FItems[index].get() : nullptr;
}

bool TCollRascAnalytic::GetVarNamesList(QStringList *list) const
{
    if (list) {
        for (const auto &v : FItems)
            if (v->FKindVar == vKind_User)
                list->append(v->FVarName + QChar('=') + v->FDiscrshort);
    }
    // Counts the built-in variables too: a collection holding nothing else appends no line and
    // still returns true.
    return !FItems.empty();
}

void TCollRascAnalytic::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    // The count has to come before the records, because LoadFromStream reads it to know how many
    // follow.
    w.Payload().WriteInt32(static_cast<int32_t>(FItems.size()));
    for (const auto &v : FItems)
        v->SaveToStream(w.Payload());
    w.Put(1);
    w.End();
}

void TCollRascAnalytic::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code; (code = GetPropertyS(stream, p)) != END_OF_PROPERTY;) {
        if (code != 1)
            continue;
        // Every record takes at least its two end-marker bytes.
        const int32_t count = ReadListCount(p, 2);
        // Each variable reads p up to its own end marker, which leaves p at the start of the next
        // record.
        for (int32_t i = 0; i < count; ++i) {
            auto v = std::make_unique<TRascAnalytic>();
            v->LoadFromStream(p);
            FItems.push_back(std::move(v));
        }
    }
}

// ---------------------------------------------------------------------------
// Built-in variables

namespace {

// Copies one constant group into new variables of the system kind, which keeps them out of
// GetVarNamesList. Names already present are not looked for, so filling the same collection twice
// doubles the entries.
void appendGroup(TCollRascAnalytic &coll, const TConstVarGroup &g)
{
    for (std::size_t i = 0; i < g.Count; ++i) {
        auto v = std::make_unique<TRascAnalytic>(QString::fromUtf16(g.Items[i].Name));
        v->FDiscr = QString::fromUtf16(g.Items[i].Discr);
        v->FDiscrshort = QString::fromUtf16(g.Items[i].DiscrShort);
        v->FKindVar = vKind_System;
        coll.AddA(std::move(v));
    }
}

} // namespace

void InitIziskVars(TCollRascAnalytic &coll) { appendGroup(coll, IziskVars); }
void InitIziskVars310(TCollRascAnalytic &coll) { appendGroup(coll, IziskVars310); }
void InitIziskVars294(TCollRascAnalytic &coll) { appendGroup(coll, IziskVars294); }
void InitIziskVars294_1(TCollRascAnalytic &coll) { appendGroup(coll, IziskVars294_1); }
// The numbers in these function names count from 1, the table index from 0.
void InitNowStVars10_1(TCollRascAnalytic &coll) { appendGroup(coll, NowStVars10[0]); }
void InitNowStVars10_2(TCollRascAnalytic &coll) { appendGroup(coll, NowStVars10[1]); }
void InitNowStVars10_3(TCollRascAnalytic &coll) { appendGroup(coll, NowStVars10[2]); }
void InitNowStVars10_4(TCollRascAnalytic &coll) { appendGroup(coll, NowStVars10[3]); }
void InitNowStVars10_5(TCollRascAnalytic &coll) { appendGroup(coll, NowStVars10[4]); }
void InitNowStVars10_1_single(TCollRascAnalytic &coll) { appendGroup(coll, NowStVars10_1_single); }
void InitNowStVarsP62(TCollRascAnalytic &coll) { appendGroup(coll, NowStVarsP62); }

// The order of the calls is the order of the variables in the collection, after any it already
// holds.
void InitIziskVarsALL(TCollRascAnalytic &coll)
{
    InitIziskVars(coll);
    InitIziskVars310(coll);
    InitIziskVars294(coll);
    InitIziskVars294_1(coll);
    InitNowStVars10_1(coll);
    InitNowStVars10_2(coll);
    InitNowStVars10_3(coll);
    InitNowStVars10_4(coll);
    InitNowStVars10_5(coll);
    InitNowStVars10_1_single(coll);
    InitNowStVarsP62(coll);
}

// ---------------------------------------------------------------------------
// Clear list

namespace {

// Names keeps the table order for ClearList, while Set holds the same names for the hashed lookup
// of InClearList.
struct TClearList {
    QStringList Names;
    QSet<QString> Set;

    TClearList()
    {
        for (const TConstVarGroup &g : NowStVars10)
            for (std::size_t i = 0; i < g.Count; ++i)
                Names.append(QString::fromUtf16(g.Items[i].Name));
        // The list holds pointers so that the two groups are read in place and not copied.
        for (const TConstVarGroup *g : {&NowStVars10_1_single, &NowStVarsP62})
            for (std::size_t i = 0; i < g->Count; ++i)
                Names.append(QString::fromUtf16(g->Items[i].Name));
        // Must come last, since the set is filled from the finished list.
        Set = QSet<QString>(Names.cbegin(), Names.cend());
    }
};

// Made at its first use, once for the process.
const TClearList &clearList()
{
    // A local static is initialised once even when several threads call at the same time, and the
    // references handed out stay valid while the process runs.
    static const TClearList list;
    return list;
}

} // namespace

const QStringList &ClearList() { return clearList().Names; }

bool InClearList(const QString &name) { return clearList().Set.contains(name); }
