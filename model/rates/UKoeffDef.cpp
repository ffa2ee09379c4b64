/*
 * Gives a rate line its default coefficients from table KOEFF in two passes over one query. The
 * first pass takes rows whose LISTSB patterns match the line's basis key; the second, for survey
 * works, fetches a single row by its CODE. The estimating method steers both, through
 * KoeffDefMethodKind in the first and SurveyKoeffCode in the second. Each coefficient is built
 * from the current row, given its level and then handed over to the line, which becomes its owner.
 */
#include "UKoeffDef.h"

#include "IBSQL.h"
#include "StrUtilsQV.h"
#include "UClassKoefficent.h"
#include "UClassObosnovVEZ.h"
#include "UClassRascenkaParent.h"
#include "UKoeffBase.h"

#include <QSet>

namespace {

constexpr int KoeffLevelDefault = 1000;

// Both selects share this list, so CreateKoeffFromBase meets the same columns in either pass.
const QString KoeffDefColumns = QStringLiteral("CODE, OBOSNOV, KIND, STATE, INFO, CODEPAR, LISTSB, NUM");

// Book-and-table keys of survey works priced with the 1.5 variant.
const QSet<QString> &FieldKeys()
{
    static const QSet<QString> keys = [] {
        static const char *const list[] = {
            "00И10009", "00И10012", "00И10013", "00И10019", "00И10021", "00И10026", "00И10027", "00И10037",
            "00И10042", "00И10047", "00И10064", "00И10077", "00И20094", "00И20100", "00И20101", "00И20102",
            "00И20103", "00И20105", "00И20108", "00И20109", "00И20111", "00И30114", "00И30124", "00И30125",
            "00И30126", "00И30127", "00И30128", "00И30129", "00И30130", "00И30132", "00И30133", "00И30154",
            "00И30155", "00И30156", "00И30157", "00И30158", "00И30161", "00И30162", "00И30163", "00И30164",
            "00И30169", "00И40182", "00И40184", "00И40186", "00И40190", "00И40192", "00И40196", "00И40197",
            "00И40198", "00И40199", "00И40200", "00И40201", "00И40202", "00И40203", "00И40204", "00И40205",
            "00И40206", "00И40207", "00И40208", "00И40209", "00И40210", "00И40211", "00И40212", "00И40213",
            "00И40214", "00И40215", "00И40216", "00И40217", "00И40218", "00И40219", "00И40220", "00И40222",
            "00И40223", "00И40224", "00И40225", "00И40226", "00И40227", "00И40228", "00И40229", "00И40230",
            "00И40231", "00И40232", "00И40233", "00И40234", "00И40235", "00И40236", "00И40237", "00И40238",
            "00И40239", "00И40240", "00И40241", "00И40242", "00И40243", "00И40244", "00И40245", "00И40246",
            "00И40247", "00И40248", "00И40249", "00И40256", "00И40282", "00И40286", "00И50314", "00И50316",
            "00И50341", "00И50343", "00И50355", "00И60365", "00И70403", "00И70404", "00И70405", "00И80406",
            "00И80408", "00И80409", "00И80410", "00И80416", "00И80417", "00И80418", "00И80419", "00И80420",
            "00И10039", "00И10040", "00И10041", "00И10051", "00И10052", "00И10058", "00И10061", "00И90012",
            "00И90017", "00И90018", "00И90019", "00И90020", "00И90021"};
        QSet<QString> s;
        // The keys contain the Cyrillic letter И, so they must be decoded as UTF-8; read as
        // Latin-1 they would match no basis key.
        for (const char *k : list)
            s.insert(QString::fromUtf8(k));
        return s;
    }();
    return keys;
}

const QSet<QString> &OfficeKeys()
{
    // These seven keys are in the field list too, so such works get the variant for field and
    // office kinds alike.
    static const QSet<QString> keys = {QStringLiteral("00И10039"), QStringLiteral("00И10040"),
                                       QStringLiteral("00И10041"), QStringLiteral("00И10051"),
                                       QStringLiteral("00И10052"), QStringLiteral("00И10058"),
                                       QStringLiteral("00И10061")};
    return keys;
}

// Coefficients of kind 100 sit on the level of defaults.
void PlaceDefault(TKoefficent &k)
{
    if (k.BaseKind == 100)
        k.set_LevelI(KoeffLevelDefault);
}

void AddCollectionDefaults(TRascenkaParent &line, int method, TIBSQL &query)
{
    const QString key = line.GetBasisKey();
    query.Close();
    TCloseQuery closer{query};
    // KIND is bound from the method: method 3 reads kinds 0, 100 and 330, in that order. The
    // patterns are tested in code because one LISTSB value can hold several of them.
    query.SetSQL(QStringLiteral("select ") + KoeffDefColumns +
                 QStringLiteral(" from KOEFF where STATE = 0 and LISTSB is not null and LISTSB <> '' and "
                                "(KIND = 0 or KIND = 100 or KIND = :KINDMETHOD) order by KIND"));
    query.ParamByName(QStringLiteral("KINDMETHOD")).SetInteger(KoeffDefMethodKind(method));
    query.ExecQuery();
    while (!query.Eof()) {
        const QStringList patterns = query.FieldByName(QStringLiteral("LISTSB")).AsString().split(QLatin1Char(';'));
        for (const QString &raw : patterns) {
            const QString pattern = raw.trimmed();
            // Stray semicolons are harmless: "A;;B" yields an empty middle piece, which is skipped
            // here.
            if (pattern.isEmpty() || !CompareStrLike(pattern, key))
                continue;
            std::unique_ptr<TKoefficent> k = CreateKoeffFromBase(query);
            PlaceDefault(*k);
            k->Sbornik.clear();
            line.KoeffAdd(std::move(k));
        }
        query.Next();
    }
}

void AddSurveyDefault(TRascenkaParent &line, int method, TIBSQL &query)
{
    const TVidZatrat vz = line.get_VidZatratVal();
    if (!vzIziskGroup.Contains(vz))
        return;
    const QString key = line.GetBasisKey();
    // Being a survey kind of work is not enough: the basis key must also have book type 3 and the
    // Cyrillic book letter И.
    if (TObosnovVEZ::GetTPBook(key) != 3 || TObosnovVEZ::GetBookLetter(key) != QStringLiteral("И"))
        return;
    const QString code =
        SurveyKoeffCode(method, SurveyKoeffVariant15(vz, TObosnovVEZ::GetRascBookTable(key, -1)));
    // An empty code means the method has no survey coefficient, so the database is not asked.
    if (code.isEmpty())
        return;
    query.Close();
    TCloseQuery closer{query};
    query.SetSQL(QStringLiteral("select ") + KoeffDefColumns + QStringLiteral(" from KOEFF where CODE = :CODE"));
    query.ParamByName(QStringLiteral("CODE")).SetString(code);
    query.ExecQuery();
    if (query.Eof())
        return;
    std::unique_ptr<TKoefficent> k = CreateKoeffFromBase(query);
    PlaceDefault(*k);
    // A line with its own formula still receives the coefficient, but switched off.
    if (!line.GetFormulaCalc().isEmpty())
        k->set_IsCalculate(false);
    line.KoeffAdd(std::move(k));
}

} // namespace

// Methods 2 to 4 share one kind here and one pair in SurveyKoeffCode, so a new method needs an
// entry in both. The -1 for an unknown method is still bound in the query, where kinds 0 and 100
// go on matching.
int KoeffDefMethodKind(int method)
{
    switch (method) {
    case 0:
        return 300;
    case 1:
        return 310;
    case 2:
    case 3:
    case 4:
        return 330;
    case 5:
        return 340;
    default:
        return -1;
    }
}

QString SurveyKoeffCode(int method, bool variant15)
{
    struct Pair {
        const char *Ordinary;
        const char *Variant15;
    };
    // The order of the rows matters, as the index below selects them: methods 0 and 1, then 2 to 4
    // together, then 5.
    static const Pair pairs[] = {
        {"379E93CF-2E6F-4DDC-967C-653B3795A351", "DD14813A-19E8-46DA-BC0E-A475DE0F43C0"},
        {"A130D342-83F6-4479-8C42-8D434BCB8250", "B3580F34-6903-4970-BD98-BDE4B14D906F"},
        {"8D1B896F-9584-45BC-85D7-20471B02FD2F", "0AA4BE95-44C7-41DA-86C7-1BF467E534CA"},
        {"9E03A47E-7BEF-4D57-BC87-B0A729446DBF", "3417A7BB-CBE7-43CF-AC09-DF8C12CD58B7"},
    };
    int index = -1;
    if (method == 0 || method == 1)
        index = method;
    else if (method >= 2 && method <= 4)
        index = 2;
    else if (method == 5)
        index = 3;
    // Method 6, for example, leaves the index at -1, which would read outside the table.
    if (index < 0)
        return QString();
    return QString::fromLatin1(variant15 ? pairs[index].Variant15 : pairs[index].Ordinary);
}

bool SurveyKoeffVariant15(TVidZatrat vz, const QString &bookTableKey)
{
    // The kind of work decides which list is searched. Key 00И10009 is in the field list alone, so
    // it gives true for vzIzisk and false for vzIziskKamer.
    if (vz == vzIzisk || vz == vzEngGeo)
        return FieldKeys().contains(bookTableKey);
    if (vz == vzIziskKamer || vz == vzEngGeoKamer)
        return OfficeKeys().contains(bookTableKey);
    return false;
}

void SetKoeffDef(TRascenkaParent &line, int method, TIBSQL &query)
{
    // The passes must run one after the other, since each closes the query and replaces its SQL.
    AddCollectionDefaults(line, method, query);
    AddSurveyDefault(line, method, query);
}
