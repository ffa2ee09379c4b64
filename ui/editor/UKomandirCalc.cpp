/*
 * Edits one business-trip calculation line inside a private copy of a cost list. The constructor
 * picks an existing line or inserts a new one, and FLine then points into FList, which owns it.
 * Inputs and SetInputs exchange the seven parameters with that line, Recalc computes the whole
 * list, and Result and Total read values back. SetInputs does not recalculate, so Recalc has to
 * follow it before results are read.
 */
#include "UKomandirCalc.h"

#include "Calculator.h"
#include "Translation.h"
#include "UDopZatratiWork.h"
#include "Util.h"

namespace {

const QString &InputVar(int i)
{
    static const QString vars[KomandirInputCount] = {
        QStringLiteral("П1"), QStringLiteral("П2"), QStringLiteral("П3"), QStringLiteral("П4"),
        QStringLiteral("П5"), QStringLiteral("П6"), QStringLiteral("П7"),
    };
    return vars[i];
}

} // namespace

TKomandirCalc::TKomandirCalc(const TCollDopZatrati &source, double sumDoc, TKomandirMode mode, int index,
                             int typeSmeta)
    : FSumDoc(sumDoc)
{
    FList.Assign(source);
    if (mode == kmEdit) {
        FLine = FList.GetItem(index);
        if (!FLine)
            throw EPIRExceptions(Tr(QStringLiteral("Ошибка передачи переменной в окно редактирования параметров")));
        // A line whose TypeZ is 0 is first given the default calculation, so that the parameters
        // exist for editing.
        if (FLine->TypeZ == 0)
            InitKomandirRaschetDefault(*FLine, index);
        return;
    }
    auto line = std::make_unique<TDopZatrati>();
    if (typeSmeta == -1)
        line->IsLocSmt = false;
    InitKomandirRaschetDefault(*line, FList.GetCount());
    int place = index;
    if (typeSmeta == -1) {
        // Before the result line, which the project's list always keeps
        // in front of its tax lines.
        FList.AddItogo(QString(), QString());
        place = FList.GetIndexByNameVar(dzResultLineVar);
    } else if (place < 0) {
        // Without a place from the caller, the new line goes in front of the total line, found
        // under either of its names.
        place = FList.GetIndexByNameVar(dzTotalLineVar);
        if (place < 0)
            place = FList.GetIndexByNameVar(dzTotalLineVarOld);
    }
    // Taken before the move, after which line is empty and FList owns the object.
    FLine = line.get();
    FList.Insert(place, std::move(line));
    if (FList.GetCount() == 1)
        FList.AddVsego(DzTotalFirstNameRu, DzTotalFirstNameUa);
}

TKomandirInputs TKomandirCalc::Inputs() const
{
    TKomandirInputs values{};
    for (int i = 0; i < KomandirInputCount; ++i) {
        double v = 0;
        const int at = FLine->GetV1ItemIndex(DzName(InputVar(i)));
        // A parameter that is missing or whose formula is not a plain number stays 0 in the
        // result.
        if (at >= 0 && ConvertFloatStr3(FLine->v1.Item(at)->Formula(), v))
            values[i] = v;
    }
    return values;
}

QString TKomandirCalc::SetInputs(const TKomandirInputs &values)
{
    for (int i = 0; i < KomandirInputCount; ++i) {
        const int at = FLine->GetV1ItemIndex(DzName(InputVar(i)));
        // Stops at the first failure and keeps what was already written: if П3 fails, П1 and П2
        // hold their new values. A missing parameter has no caption, so its variable name is
        // shown.
        if (at < 0 || !FLine->SetValueItemParam(InputVar(i), values[i])) {
            const QString caption = at < 0 ? InputVar(i) : FLine->v1.Item(at)->Name[0];
            return Tr(QStringLiteral("Ошибка при вводе параметра:")) + QStringLiteral(" \"") + caption +
                   QChar('"');
        }
    }
    return QString();
}

void TKomandirCalc::Recalc()
{
    Parametr prm;
    InitDopzatratiNull(prm);
    // The document sum is supplied as a variable, so that formulas of the list can refer to it.
    prm.add(dzTotalVar, false, FSumDoc);
    FList.Calc(prm, false, FList.DigCount());
}

double TKomandirCalc::Result(const QString &var) const
{
    double value = 0;
    // The name converted by DzName is tried first, then the name as given.
    if (!FLine->GetValueItemParam(DzName(var), value))
        FLine->GetValueItemParam(var, value);
    return value;
}

double TKomandirCalc::Total() const
{
    double value = 0;
    if (!FLine->GetValueItemParam(QStringLiteral("BUSINESS_TRIP"), value))
        FLine->GetValueItemParam(QStringLiteral("КОМ"), value);
    return value;
}

bool TKomandirCalc::RoadLongerThanTrip() const
{
    const TKomandirInputs in = Inputs();
    // Index 0 is П1, so this compares П3 with П2: 3 against 2 is true, equal values are false.
    return in[2] > in[1];
}
