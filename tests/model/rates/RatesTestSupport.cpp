#include "RatesTestSupport.h"

#include "UClassKoefficent.h"
#include "UtilSaveStream.h"

double TTestLine::CalcRasc(Parametr &, TCollRascAnalytic *, int)
{
    ++Calculations;
    // Like the priced kinds, a line writes only the sums of its own kind of
    // costs and survey type.
    FSumma = GetIsCalculate() ? FA * FObem : 0.0;
    FSums[FVidZatrat] = FSumma;
    FSumsRub[FVidZatrat] = FSumma / 2;
    FSumsIzsk[IziskType] = FSumma;
    FSumsRubIzsk[IziskType] = FSumma / 2;
    FSumsIzsk_Avto[IziskType] = FSumma;
    FSumsRubIzsk_Avto[IziskType] = FSumma / 2;
    if (GetIsCalculate())
        Proc->CalcItemsSums(FStadSmet, FSumma, FSumma);
    return FSumma;
}

void TTestLine::SaveToStream(TStream &stream, const TStreamProgress &)
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    StrToStream(p, FObosnov);
    StrToStream(p, NameUser);
    p.WriteDouble(FA);
    p.WriteDouble(FObem);
    p.WriteByte(FVidZatrat);
    p.WriteBool(FIsCalculate);
    p.WriteByte(IziskType);
    w.Put(1);
    Proc->SaveToStream(p);
    w.Put(3);
    AVars->SaveToStream(p);
    w.Put(14);
    w.End();
}

void TTestLine::LoadFromStream(TStream &stream, const TStreamProgress &)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        if (code == 1) {
            FObosnov = StrFromStream(p);
            NameUser = StrFromStream(p);
            FA = p.ReadDouble();
            FObem = p.ReadDouble();
            SetVidZatrat(static_cast<TVidZatrat>(p.ReadByte()));
            FIsCalculate = p.ReadBool();
            IziskType = static_cast<TIziskType>(p.ReadByte());
        } else if (code == 3) {
            Proc->LoadFromStream(p);
        } else if (code == 14) {
            AVars->LoadFromStream(p);
        }
    }
}

void TTestNote::SaveToStream(TStream &stream, const TStreamProgress &)
{
    TPropertyWriter w(stream);
    w.PutStr(1, NameUser);
    w.End();
}

void TTestNote::LoadFromStream(TStream &stream, const TStreamProgress &)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p))
        if (code == 1)
            NameUser = StrFromStream(p);
}

TTestSection::TTestSection(IParent *owner) : TRascenkaParent(tpRazdel), CollRasc(this)
{
    Parent = owner;
    FIsCalculate = true;
}

void TTestSection::ReNumRascAll(const QString &StRazdel, int &StartRazdel, int lang, int &StartPos)
{
    ++StartRazdel;
    FObosnov = (lang == 1 ? QStringLiteral("Розділ №") : QStringLiteral("Раздел №")) + StRazdel +
               QString::number(StartRazdel);
    CollRasc.ReNumRascAll(StRazdel + QString::number(StartRazdel) + QChar('.'), StartRazdel, lang, StartPos);
}

double TTestSection::CalcRasc(Parametr &cprm, TCollRascAnalytic *CVars, int prStadSmet)
{
    CollRasc.CalcRascColl(cprm, CVars, prStadSmet);
    FSumma = 0;
    for (int vz = 0; vz < VidZatratCount; ++vz) {
        FSums[vz] = CollRasc.FSums[vz];
        FSumsRub[vz] = CollRasc.FSumsRub[vz];
        FSumma += FSums[vz];
    }
    for (int t = 0; t < IziskTypeCount; ++t) {
        FSumsIzsk[t] = CollRasc.FSumsIzsk[t];
        FSumsRubIzsk[t] = CollRasc.FSumsRubIzsk[t];
        FSumsIzsk_Avto[t] = CollRasc.FSumsIzsk_Avto[t];
        FSumsRubIzsk_Avto[t] = CollRasc.FSumsRubIzsk_Avto[t];
    }
    Proc->Clear();
    Proc->AddColl(*CollRasc.Proc, 0);
    Proc->CalcItemsProc(FStadSmet, true, FSumma);
    return FSumma;
}

void TTestSection::SaveToStream(TStream &stream, const TStreamProgress &progress)
{
    TPropertyWriter w(stream);
    StrToStream(w.Payload(), NameUser);
    w.Payload().WriteDouble(FSumma);
    w.Put(1);
    CollRasc.SaveToStream(w.Payload(), progress);
    w.Put(5);
    w.PutByte(7, IziskType);
    w.PutBool(8, FIsCalculate);
    w.End();
}

void TTestSection::LoadFromStream(TStream &stream, const TStreamProgress &progress)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            NameUser = StrFromStream(p);
            FSumma = p.ReadDouble();
            break;
        case 5:
            CollRasc.LoadFromStream(p, progress);
            break;
        case 7:
            IziskType = static_cast<TIziskType>(p.ReadByte());
            break;
        case 8:
            FIsCalculate = p.ReadBool();
            break;
        default:
            break;
        }
    }
}

void TTestSection::SetIsCalculate(bool value)
{
    FIsCalculate = value;
    if (!value)
        for (int i = 0; i < CollRasc.Count(); ++i)
            if (CollRasc.GetItem(i)->GetIsCalculate()) {
                FIsCalculate = true;
                break;
            }
    if (Parent)
        Parent->SetIsCalculate(value);
}

void TTestSection::SetIsCalculateToDown(bool value)
{
    FIsCalculate = value;
    CollRasc.SetIsCalculateToDown(value);
}

void TTestObserve::SaveToStream(TStream &stream, const TStreamProgress &)
{
    TPropertyWriter w(stream);
    w.PutInt32(1, Unit);
    w.End();
}

void TTestObserve::LoadFromStream(TStream &stream, const TStreamProgress &)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p))
        if (code == 1)
            Unit = p.ReadInt32();
}

std::unique_ptr<TRascenkaParent> CreateTestLine(uint8_t kind, IParent *parent)
{
    switch (kind) {
    case tpBase:
    case tpTextPos:
    case tpCalc:
    case tpBaseAx:
        return std::make_unique<TTestLine>(static_cast<TRascenkaClassType>(kind));
    case tpNote:
        return std::make_unique<TTestNote>();
    case tpRazdel:
        return std::make_unique<TTestSection>(parent);
    case tpObserveNew:
        return std::make_unique<TTestObserve>();
    default:
        return nullptr;
    }
}

std::unique_ptr<TTestLine> MakeLine(double a, double x, TVidZatrat vz, const QString &obosnov)
{
    auto line = std::make_unique<TTestLine>();
    line->FA = a;
    line->FObem = x;
    line->SetVidZatrat(vz);
    line->FObosnov = obosnov;
    return line;
}

TTestOwner::TTestOwner() : Koef(std::make_unique<TCollKoefficent>(QStringLiteral("К"))) {}

TTestOwner::~TTestOwner() = default;
