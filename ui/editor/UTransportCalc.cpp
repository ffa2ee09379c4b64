/*
 * Finds or builds the transport line of a survey group in a cost list, checks typed distances and
 * rewrites the line's result formulas when its coefficient is switched. Type and group give the
 * variable name, TransportLine looks the line up by it, and SetTransportKoef changes the inputs
 * (v1) and results (v2) of the line it is given. Nothing is kept between calls; the names and base
 * formulas are constants.
 */
#include "UTransportCalc.h"

#include "Translation.h"
#include "UDopZatratiWork.h"
#include "UDopzatIzisk.h"

namespace {

const QString kInternal = QStringLiteral("INTERNAL_TRANSPORT");
const QString kExternal = QStringLiteral("EXTERNAL_TRANSPORT");
const QString kInternalPart = QStringLiteral("ВНУТР_ТРАНСП_Р");

// The base formulas of the result parameters, without the coefficient.
const QString kInternalPartFormula = QStringLiteral("П2 * П4 / 100 * П6");
const QString kInternalFormula = QStringLiteral("П3 * П4 / 100 * П6");
const QString kExternalFormula = QStringLiteral("(П4 + П5) * П6 / 100 * П8");

// The name goes through DzName before the search. A missing parameter throws, so callers get a
// reference that needs no null check.
TItemParam &ResultParam(TDopZatrati &line, const QString &var)
{
    const int at = line.GetV2ItemIndex(DzName(var));
    if (at < 0)
        throw EPIRExceptions(Tr(QStringLiteral("Ошибка при обращении к переменной ")) + var);
    return *line.v2.Item(at);
}

} // namespace

TVidIzisk TransportGroup(TVidIzisk group)
{
    return group == viEngGeophiz ? viEngGeol : group;
}

QString TransportLineVar(TTransportType type, TVidIzisk group)
{
    return (type == ttInternal ? kInternal : kExternal) + dzNameSufIzsk[TransportGroup(group)];
}

QString TransportDistanceMessage(TTransportType type, double distance)
{
    // Exactly 25 km is accepted as internal and refused as external.
    if (type == ttInternal && distance > 25)
        return Tr(QStringLiteral("Значение расстояния должно быть в пределах от 1 до 25 км."));
    if (type == ttExternal && distance != 0 && distance <= 25)
        return Tr(QStringLiteral("Значение расстояния должно быть более 25 км."));
    return QString();
}

TDopZatrati &TransportLine(TCollDopZatrati &list, TTransportType type, TVidIzisk group)
{
    const TVidIzisk g = TransportGroup(group);
    if (TDopZatrati *line = list.GetItem(list.GetIndexByNameVar(TransportLineVar(type, g))))
        return *line;
    auto line = std::make_unique<TDopZatrati>();
    if (type == ttInternal)
        InitTransportInRaschetDefault(*line, g);
    else
        InitTransportOutRaschetDefault(*line, g);
    // Taken before the move, which leaves the local pointer null.
    TDopZatrati &ref = *line;
    list.Add(std::move(line));
    // A count of one after Add means that the list was empty before, so it had no total line
    // either.
    if (list.GetCount() == 1)
        list.AddVsego(DzTotalFirstNameRu, DzTotalFirstNameUa);
    return ref;
}

QString TransportKoefVar(TTransportType type)
{
    return type == ttInternal ? QStringLiteral("КОЭФ1") : QStringLiteral("КОЭФ2");
}

double TransportKoefDefault(TTransportType type)
{
    return type == ttInternal ? 1.25 : 1.4;
}

bool HasTransportKoef(const TDopZatrati &line, TTransportType type)
{
    return line.GetV1ItemIndex(DzName(TransportKoefVar(type))) >= 0;
}

void SetTransportKoef(TDopZatrati &line, TTransportType type, TVidIzisk group, bool on, const QString &text)
{
    const QString suffix = dzNameSufIzsk[TransportGroup(group)];
    const QString koef = TransportKoefVar(type);
    // Both result parameters first: a line without them stays untouched.
    TItemParam &main = ResultParam(line, (type == ttInternal ? kInternal : kExternal) + suffix);
    TItemParam *part = type == ttInternal ? &ResultParam(line, kInternalPart + suffix) : nullptr;

    // The old input goes first, duplicates included, so switching on twice leaves one input with
    // the latest text.
    for (int at; (at = line.GetV1ItemIndex(DzName(koef))) >= 0;)
        line.v1.Delete(at);
    const QString factor = on ? QStringLiteral(" * ") + koef : QString();
    if (on) {
        const QString point = type == ttInternal ? QStringLiteral("8") : QStringLiteral("9");
        line.v1.AddNew(koef, QStringLiteral("Коэффициент СЦИР Общ. указ. п.") + point,
                       QStringLiteral("Коефіціент ЗЦВР Заг. вказ. п.") + point, text);
    }
    // The formulas are rebuilt from the base text, not edited, so repeated calls do not pile up
    // factors: internal and on gives "П3 * П4 / 100 * П6 * КОЭФ1", off gives the same without the
    // last factor.
    if (part) {
        part->SetFormula(kInternalPartFormula + factor);
        main.SetFormula(kInternalFormula + factor);
    } else {
        main.SetFormula(kExternalFormula + factor);
    }
}
