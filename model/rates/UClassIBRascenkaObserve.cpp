/*
 * Keeps an inspection record, that is its names, units, size value, value and resource list, and
 * turns it into the V7 property stream and back. WriteV7 and ReadV7 are the one path for storing
 * and copying: the cipher, archive and copy methods of the base all go through them, so a new
 * field of the record has to go into both, in the same place.
 */
#include "UClassIBRascenkaObserve.h"

#include "ULangTexts.h"
#include "UtilSaveStream.h"

TIBRascenkaObserve::TIBRascenkaObserve()
    : TIBRascenkaParent(ctRascObserve), Res(std::make_unique<TCollResObserve>())
{
    // Res must exist by now, since the clearing calls it. The class name is spelled out because a
    // constructor does not reach the override of a derived class.
    TIBRascenkaObserve::ClearRasc();
}

TIBRascenkaObserve::~TIBRascenkaObserve() = default;

void TIBRascenkaObserve::ClearRasc()
{
    for (int l = 0; l < 2; ++l) {
        SetName(l, QString());
        Size[l].clear();
    }
    SizeVal = 0;
    Summa = 0;
    Res->Clear();
    TIBRascenkaParent::ClearRasc();
}

QString TIBRascenkaObserve::GetEdIzmFromRes(int Lang) const
{
    // Item 0 is read next, so an empty list has to leave here.
    if (Res->GetCount() == 0)
        return QString();
    const QString first = Res->GetItem(0)->GetSizeByLang(Lang);
    for (int i = 1; i < Res->GetCount(); ++i)
        if (Res->GetItem(i)->GetSizeByLang(Lang) != first)
            return QString();
    return first;
}

void TIBRascenkaObserve::Assign(TIBRascenkaObserve *src)
{
    if (!src || src == this)
        return;
    // The V7 record does not hold the basis code, so it is copied apart.
    FObosnov = src->FObosnov;
    CopyRecordFrom(*src);
}

bool TIBRascenkaObserve::IsNameExist(int Lang) const { return LangTextExists(FName, Lang); }

QString TIBRascenkaObserve::GetNameByLang(int Lang) const { return LangTextOrOther(FName, Lang); }

QString TIBRascenkaObserve::GetSizeByLang(int Lang) const { return LangTextOrOther(Size, Lang); }

void TIBRascenkaObserve::WriteV7(TStream &stream)
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    // Both names come before both units, unlike WriteNamesAndUnits of the base, which goes
    // language by language; ReadV7 relies on this order.
    for (const QString &text : {GetName(0), GetName(1), Size[0], Size[1]})
        StrToStream(p, text);
    p.WriteInt32(SizeVal);
    p.WriteDouble(Summa);
    w.Put(1);
    Res->SaveToStream(p);
    w.Put(2);
    w.End();
}

void TIBRascenkaObserve::ReadV7(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            SetName(0, StrFromStream(p));
            SetName(1, StrFromStream(p));
            Size[0] = StrFromStream(p);
            Size[1] = StrFromStream(p);
            SizeVal = p.ReadInt32();
            Summa = p.ReadDouble();
            break;
        case 2:
            Res->LoadFromStream(p);
            break;
        default:
            break;
        }
    }
}

// The same form as the metal record's: the full basis code, the plain V7
// record, the state and the kind.
void TIBRascenkaObserve::WriteArchive(TStream &stream) { WriteArchiveForm(stream, afMetal); }

void TIBRascenkaObserve::ReadArchive(TStream &stream) { ReadArchiveForm(stream, afMetal); }
