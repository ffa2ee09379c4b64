/*
 * Gives the rate-line tests simple kinds of lines whose costs and records are easy to predict. The
 * factory turns a kind byte into an empty line, which LoadFromStream can then fill from the tagged
 * record written by SaveToStream. The two methods of a kind must therefore agree on the tags and
 * on the order of fields inside a tag.
 */
#include "RatesTestSupport.h"

#include "UClassKoefficent.h"
#include "UClassRascenkaRazdel.h"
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
    FSumsIzsk_Avto[IziskType] = FSumma * SecondSurveySet;
    FSumsRubIzsk_Avto[IziskType] = FSumma / 2 * SecondSurveySet;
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
    // A property is read whole into p before its tag is looked at, so an unknown tag is skipped
    // without losing the place in the stream.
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

void TTestObserve::SaveToStream(TStream &stream, const TStreamProgress &)
{
    TPropertyWriter w(stream);
    // Only the unit is recorded; the two wages of a loaded line keep the values they had before.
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
    // Only a section is given the parent here, and an unknown kind yields null, which the caller
    // has to expect.
    switch (kind) {
    case tpBase:
    case tpTextPos:
    case tpCalc:
    case tpBaseAx:
        return std::make_unique<TTestLine>(static_cast<TRascenkaClassType>(kind));
    case tpNote:
        return std::make_unique<TRascenkaNote>();
    case tpRazdel:
        return std::make_unique<TRascenkaRazdel>(parent);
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
