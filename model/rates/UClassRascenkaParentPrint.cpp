// The printed basis reference of a rate line and the work column of the
// printed forms.
//
// A reference is the book text B (the normative document: price collection,
// year, part) and the table text R (table and item), printed as B + ", " +
// R. Each family of price collections names its books its own way, and some
// books and single rates have names of their own.

#include "UClassRascenkaParent.h"

#include "StrUtilsQV.h"
#include "UClassObosnovVEZ.h"

#include <QStringList>

#include <algorithm>

namespace {

// The parts of a full basis code the names are made of.
struct TBasisParts {
    QString Full;
    QString Code;   // short form
    QString N;      // book number
    QString T;      // table
    QString P;      // item
    QString Book;   // book, short form
    QString Letter; // letter group of the book
    // Picks the case in NameByScheme. The initial -1 matches none, so an unset family ends in the
    // default case.
    int Type = -1;  // family of price collections
};

// The item up to its first "-".
QString CutPunkt(const QString &p)
{
    // "2-1-3" becomes "2"; "7" has no dash, indexOf gives -1, and it comes back unchanged.
    const qsizetype dash = p.indexOf(QChar('-'));
    return dash < 0 ? p : p.left(dash);
}

// The year of the price collection in the reference.
QString Year(const TBasisParts &b, bool ua)
{
    // Book numbers 64 and 65 are tested before the family, so they print "90" even in families 3
    // and 4, whose other books get "82 ..." or "87".
    if (b.N == u"64" || b.N == u"65")
        return QStringLiteral("90");
    if (b.Type == 3)
        return ua ? QStringLiteral("82 зі змін. 90р.") : QStringLiteral("82 с изм. 90г.");
    if (b.Type == 4)
        return QStringLiteral("87");
    return QStringLiteral("90");
}

// The printed table of book В15 by its table in the code; isPunkt false
// where the item is not printed.
QString TableForV15(const QString &table, const QString &p1, bool &isPunkt)
{
    isPunkt = true;
    // Table 5 has no single counterpart: its items 1 and 2 go to 2.4 and the rest to 2.5. It is
    // absent from the list below, so it must be handled first. NameDepartmental then leaves the
    // item out.
    if (table == u"5") {
        isPunkt = false;
        return p1 == u"1" || p1 == u"2" ? QStringLiteral("2.4") : QStringLiteral("2.5");
    }
    // The two lists are parallel, 25 entries each: table "6" stands at index 4 and prints as
    // "3.1". A change in one list needs the same change at the same place in the other, or later
    // tables shift and printed[i] may run past the end.
    static const QStringList tables = {"1",  "2",  "3",  "4",  "6",  "7",  "8",  "9",  "10", "11", "12", "13",
                                       "14", "15", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26"};
    static const QStringList printed = {"1.2",  "1.5",  "1.5",  "2.1",  "3.1",  "4.1",  "4.2",
                                        "5.2",  "5.3",  "5.4",  "5.5",  "5.6",  "5.8",  "5.9",
                                        "5.10", "5.11", "5.12", "5.13", "5.14", "5.15", "5.16",
                                        "5.17", "5.18", "6.1",  "6.3"};
    const qsizetype i = tables.indexOf(table);
    return i < 0 ? QString() : printed[i];
}

// Tables of book П1 whose items print up to their first part.
bool IsP1CutTable(const QString &table4)
{
    static const QStringList tables = {"0016", "0017", "0018", "0019", "0032", "0039", "0041", "0056", "0057",
                                       "0058", "0059", "0060", "0061", "0062", "0063", "0064", "0065", "007А"};
    return tables.contains(table4);
}

// Book and table text of a design-works collection.
void NameDesign(const TBasisParts &b, bool ua, const QString &y, QString &B, QString &R)
{
    // A copy of the item, since only the listed П1 tables and book П62 shorten it: "2-1" prints as
    // "2" there and in full elsewhere. The texts below are built after the cut, so every branch
    // uses the right form.
    QString p = b.P;
    if ((b.Book == u"П1" && IsP1CutTable(TObosnovVEZ::GetTable(b.Full))) || b.Book == u"П62")
        p = CutPunkt(p);
    const QString tableNP = QStringLiteral(" табл.") + b.N + u'-' + b.T + QStringLiteral(" п.") + p;
    const QString tableTP = QStringLiteral(" табл.") + b.T + QStringLiteral(" п.") + p;
    if (b.Book == u"П72") {
        B = ua ? QStringLiteral("ТЗЦНПР-91") : QStringLiteral("ВСЦНПР-91");
        R = tableNP;
    } else if (b.Book == u"П90") {
        B = ua ? QStringLiteral("БПВПП-91 с доп. 98г.") : QStringLiteral("БПСПП-91 с доп. 98г.");
        R = tableNP;
    } else if (b.Book == u"ПЭ1") {
        B = ua ? QStringLiteral("ЗЦПР, що включ. в гл. 1 звед. кошторис. розрахунку по електромережевим об'єктам")
               : QStringLiteral("СЦПР, включ. в гл. 1 свод. смет. расчета по электросетевым объектам");
        R = tableTP;
    } else if (b.Book == u"ППЭ1") {
        B = ua ? QStringLiteral("Цінник на передпроєкт. роботи для електромережевого буд-ва")
               : QStringLiteral("Ценник на предпроект. работы для электросетевого стр-ва");
        R = tableTP;
    } else if (b.Letter == u"Л") {
        // The letter group is tested only after the four named books, so a named book keeps its
        // own name whatever its letter. The table is fixed as 1 here and b.T is not printed.
        B = QStringLiteral("РД12.18.068-88");
        R = QStringLiteral(" табл.1 п.") + p;
    } else {
        B = ua ? QStringLiteral("ЗЦПРБ-") + y + QStringLiteral(" Розділ ") + b.N
               : QStringLiteral("СЦПРС-") + y + QStringLiteral(" Раздел ") + b.N;
        R = tableNP;
    }
}

// A book with a document name of its own in each language.
struct TNamedBook {
    const char16_t *Book;
    const char16_t *Ru;
    const char16_t *Ua;
};

// The entry of the book; none when the book has no entry.
template <size_t N>
const TNamedBook *FindBook(const TNamedBook (&books)[N], const QString &book)
{
    for (const TNamedBook &b : books)
        if (book == QStringView(b.Book))
            return &b;
    return nullptr;
}

QString NameOf(const TNamedBook &b, bool ua) { return QString::fromUtf16(ua ? b.Ua : b.Ru); }

// Survey price lists of the departmental books that belong to the survey
// family; their references name the table only.
const TNamedBook SurveyBooks[] = {
    {u"В2", u"Ценник на произв. полев. и камер. работ по наблюд. методом регистрации ЕИЭМПЗ при изучении ОГП",
     u"Цінник на викон. польов. та камер. робіт із спост. методом реєстрації ПІЕПЗ при вивченні НГП"},
    {u"В3", u"Ценник на произв. полев. и камер. работ по наблюд. газо-эманационным методом при изучении ОГП",
     u"Цінник на викон. польов. та камер. робіт із спост. газо-еманаційним методом при вивченні НГП"},
    {u"В18", u"Ценник на произв. водолаз. обслед. гидротехнич. сооруж. и улож. трубопров.",
     u"Цінник на вик. водолаз. обстеж. гідротехніч. споруд і проклад. трубопров."},
};

// Rates of survey part 4 whose reference is a note to their table: the
// item of the note; empty for other codes.
QString NoteItemOf(const QString &code)
{
    if (code == u"И4-211-4")
        return QStringLiteral("1");
    if (code == u"И4-217-5" || code == u"И4-218-5")
        return QStringLiteral("3");
    if (code == u"И4-233-3-1" || code == u"И4-233-3-2")
        return QStringLiteral("2");
    return QString();
}

// Book and table text of a survey collection.
void NameSurvey(const TBasisParts &b, bool ua, const QString &y, QString &B, QString &R)
{
    // The usual texts are set first and the tests below overwrite only what differs: a note to a
    // table changes R and keeps B, while a departmental book replaces both. A code that meets no
    // test keeps both defaults.
    B = ua ? QStringLiteral("ЗЦВР-") + y + QStringLiteral(" Частина ") + b.N
           : QStringLiteral("СЦИР-") + y + QStringLiteral(" Часть ") + b.N;
    R = QStringLiteral(" табл.") + b.N + u'-' + b.T + QStringLiteral(" п.") + b.P;
    const QString note = ua ? QStringLiteral(" прим. до табл.") : QStringLiteral(" прим. к табл.");
    const QString c = b.Code;
    // Tests on a single rate come before the tests on its book. The chain stops at the first
    // match, so a rate listed here never gets a book-level name.
    if (c == u"И4-308-9") {
        R = QStringLiteral(" табл.") + b.T + (ua ? QStringLiteral(" прим. п.4") : QStringLiteral(" прим. п.4 "));
    } else if (const QString item = NoteItemOf(c); !item.isEmpty()) {
        // For И4-217-5 NoteItemOf gives 3. With book number 4 and table 217 the Russian text is "
        // прим. к табл.4-217 п.3": the rate's own item 5 gives way to the item of the note.
        R = note + b.N + u'-' + b.T + QStringLiteral(" п.") + item;
    } else if (c == u"И4-246-5") {
        R = QStringLiteral(" табл.") + b.N + u'-' + b.T + QStringLiteral(" прим.1");
    } else if (c == u"И4-293-9" || c == u"И4-293-10") {
        R = QStringLiteral(" п/р \"Камер.геофиз.раб.\" ");
    } else if (const TNamedBook *named = FindBook(SurveyBooks, b.Book)) {
        B = NameOf(*named, ua);
        R = QStringLiteral(" табл.") + b.T;
    } else if (b.Book == u"И9") {
        B = ua ? QStringLiteral("ЗЦВР-") + y + QStringLiteral(" Додаток 3")
               : QStringLiteral("СЦИР-") + y + QStringLiteral(" Приложение 3");
        R = QStringLiteral(" табл.") + b.T + QStringLiteral(" п.") + CutPunkt(b.P);
    }
}

// Departmental collections whose references name table and item.
const TNamedBook DepartmentalBooks[] = {
    {u"В4", u"НЗТС-90", u"НВПВ-90"},
    {u"В5", u"Ведомственный сборник цен на разработку схем газоснабжения", u"НВПВ-90"},
    {u"В8", u"СЦ на разр. ППР по возвед. об. ТЭС ", u"ЗЦ на разр. ПВР при спорудж. об. ТЕС "},
    {u"В9", u"Прейск. на разр. ППР по возвед. об. АЭС с реакторами (ВВЭР-1000)",
     u"Прейск. на разр. ППР зі звед. об. АЕС з реакторами (ВВЕР-1000)"},
    {u"В10", u"Прейск. Минэнерго СССР. Разд. 9. Монтаж теплоэнергетического оборудования",
     u"Прейск. Міненерго СРСР. Разд. 9. Монтаж теплоенергетичного обладнання"},
    {u"В11", u"Прейск. Минэнерго СССР. Разд. 12. Раб. чертежи пылегазовоздухопроводов котлов ТЭС и котельных",
     u"Прейск. Міненерго СРСР. Разд. 12. Роб. креслення пилогазоповітряпроводів котлів ТЕС і котелень"},
    {u"В13", u"СЦ-29-89 СЦПР Мин. радиопром. СССР ", u"СЦ-29-89 ЗЦПР Мін. радіопром. СРСР "},
    {u"В17", u"СЦН ОТС-91", u"СЦН ОТС-91"},
    {u"В38", u"Приложение к Разделу 38 СЦПР", u"Додаток до Розділу 38 ЗЦПР"},
};

void NameDepartmental(const TBasisParts &b, bool ua, const QString &y, QString &B, QString &R)
{
    // Only the books found in DepartmentalBooks keep this R; every branch after that lookup
    // assigns its own.
    R = QStringLiteral(" табл.") + b.T + QStringLiteral(" п.") + b.P;
    if (const TNamedBook *named = FindBook(DepartmentalBooks, b.Book)) {
        B = NameOf(*named, ua);
        return;
    }
    if (b.Book == u"В14") {
        B = ua ? QStringLiteral("ЗЦПРБ-") + y + QStringLiteral(" Галузевий розділ - авіапром. ")
               : QStringLiteral("СЦПРС-") + y + QStringLiteral(" Отраслевой раздел - авиапром. ");
        R = QStringLiteral(" табл.") + b.N + u'-' + b.T + QStringLiteral(" п.") + b.P;
    } else if (b.Book == u"В15") {
        B = ua ? QStringLiteral("Зб.№181 Збірник цін на проєктні та обстежувальні роботи для капітального ремонту "
                                "штучних споруд ")
               : QStringLiteral("Сб.№181 Сборник цен на проектные и обследовательские работы для капитального "
                                "ремонта искусственных сооружений ");
        bool isPunkt = true;
        // The cut item only helps to choose the printed table; the item itself prints whole. Table
        // 6, item "3-1" gives " табл.3.1 п.3-1"; table 5, item "2-1" gives " табл.2.4" with no
        // item.
        R = QStringLiteral(" табл.") + TableForV15(b.T, CutPunkt(b.P), isPunkt);
        if (isPunkt)
            R += QStringLiteral(" п.") + b.P;
    } else if (b.Book == u"В79") {
        B = ua ? QStringLiteral("ЦППР-89 Цінник на позастадійні проєктні роботи ")
               : QStringLiteral("ЦВПР-89 Ценник на внестадийные проектные работы ");
        R = QStringLiteral(" табл.") + b.T + QStringLiteral(" п.") + CutPunkt(b.P);
    } else if (b.Book == u"ОР91") {
        B = ua ? QStringLiteral(" ЗЦ на обмір.-обс. и проєкт. раб. для кап. ремонту ")
               : QStringLiteral(" СЦ на обмер.-обс. и проект. раб. для кап. ремонта ");
        // The table is taken from the full code, four characters from zero-based position 4, and
        // not from b.T. The item is added only when Beetween accepts the table for the bounds 17
        // and 20, which are passed as strings.
        const QString t2 = TObosnovVEZ::MakeShortObosnov(b.Full.mid(4, 4), QStringLiteral("-"));
        R = QStringLiteral(" табл.") + t2;
        if (Beetween(t2, QStringLiteral("17"), QStringLiteral("20")))
            R += QStringLiteral(" п.") + b.P;
    } else {
        B.clear();
        R = b.T;
    }
}

// Collections of family 15: the item may name a sub-item.
QString TableOfFamily15(const TBasisParts &b)
{
    // Only the first dash splits the item: "3-2-1" gives p1 "3" and p2 "2-1". Without a dash p2 is
    // empty, toInt fails on it and isNumber is false, so the numeric rule below cannot apply.
    const qsizetype dash = b.P.indexOf(QChar('-'));
    const QString p1 = dash < 0 ? b.P : b.P.left(dash);
    const QString p2 = dash < 0 ? QString() : b.P.mid(dash + 1);
    bool isNumber = false;
    const int n2 = p2.toInt(&isNumber);
    // Must stand before the numeric rule, which would turn item "5-1" into item 0 of table 8.
    if (b.T == u"1" && p1 == u"5" && p2 == u"1")
        return QStringLiteral(" п.21");
    // In table 1 the sub-items of item 5 move to table 8 with their number less one: "5-4" prints
    // as " табл.8 п.3". A sub-item that is not a number, such as "5-а", falls through to " табл.1
    // п.5 пп.а".
    if (b.T == u"1" && p1 == u"5" && isNumber)
        return QStringLiteral(" табл.8 п.") + QString::number(n2 - 1);
    if (dash < 0)
        return QStringLiteral(" табл.") + b.T + QStringLiteral(" п.") + b.P;
    return QStringLiteral(" табл.") + b.T + QStringLiteral(" п.") + p1 + QStringLiteral(" пп.") + p2;
}

// B and R by the naming scheme; false for a family without one.
bool NameByScheme(TBasisParts b, bool ua, QString &B, QString &R)
{
    const QString y = Year(b, ua);
    const QString tableNP = QStringLiteral(" табл.") + b.N + u'-' + b.T + QStringLiteral(" п.") + b.P;
    const QString tableTP = QStringLiteral(" табл.") + b.T + QStringLiteral(" п.") + b.P;
    switch (b.Type) {
    case 1:
        NameDesign(b, ua, y, B, R);
        return true;
    case 2:
        if (b.Code == u"К1-1-А-11") {
            B = (ua ? QStringLiteral("ЗЦПРКапРем(Т)-") : QStringLiteral("СЦПРКапРем(В)-")) + y;
            R = ua ? QStringLiteral(" Загальна частина п.11 ") : QStringLiteral(" Общая часть п.11 ");
        } else {
            B = ua ? QStringLiteral("ЗЦПРКапРем(Т)-") + y + QStringLiteral(" Частина ") + b.N
                   : QStringLiteral("СЦПРКапРем(В)-") + y + QStringLiteral(" Часть ") + b.N;
            R = tableNP;
        }
        return true;
    case 3:
        NameSurvey(b, ua, y, B, R);
        return true;
    case 4:
        B = ua ? QStringLiteral("ЦРКДНУ-") + y + QStringLiteral(" Розділ ") + b.N
               : QStringLiteral("ЦРКДНО-") + y + QStringLiteral(" Раздел ") + b.N;
        R = tableNP;
        return true;
    case 7:
        B = ua ? QStringLiteral("Зб. укруп. кошт. розц. на топографо-геодез. та картограф. роб. ")
               : QStringLiteral("Сб. укруп. смет. расц. на топографо-геодез. и картограф. раб. ");
        R = QStringLiteral("табл.") + b.T + QStringLiteral(" п.") + b.P;
        return true;
    case 8:
        B = ua ? QStringLiteral("Розмір опл. зем.-кадастр. робіт та посл. ")
               : QStringLiteral("Размер опл. зем.-кадастр. работ и усл. ");
        R = QStringLiteral("табл.") + b.T + QStringLiteral(" п.") + b.P;
        return true;
    case 10:
        NameDepartmental(b, ua, y, B, R);
        return true;
    case 11:
        B = ua ? QStringLiteral("Ціни на проєкт. та вишук. роботи по землеустрою та зем. кадастру")
               : QStringLiteral("Цены на проект. и изыск. работы по землеустройству и зем. кадастру");
        R = tableTP;
        return true;
    case 14:
        if (b.Book == u"СОУ5") {
            B = QStringLiteral("СОУ-Н МЕВ 45.2-37471933-44:2011");
            // Table and item are read again from the full code with dots as separators. b is a
            // by-value copy, so the caller's parts do not change; tableNP and tableTP were built
            // earlier and still hold the dashed forms.
            b.T = TObosnovVEZ::GetTableS(b.Full, QStringLiteral("."));
            b.P = TObosnovVEZ::GetRascNum(b.Full, -1, QStringLiteral("."));
            R = QStringLiteral(" табл.") + b.T + QStringLiteral(" п.") + b.P;
        } else {
            B = ua ? QStringLiteral("Додат. до листа УКРСІЛЬЕНЕРГОПРОЕКТ від 20.10.2008 №04-01/760 ")
                   : QStringLiteral("Прил. к письму УКРСЕЛЬЭНЕРГОПРОЕКТ от 20.10.2008 №04-01/760 ");
            R = tableTP;
        }
        return true;
    case 15:
        B = (ua ? QStringLiteral("Зб.П") : QStringLiteral("Сб.П")) + b.N;
        R = TableOfFamily15(b);
        return true;
    default:
        // B and R are left untouched; the caller then prints the short code instead of a book and
        // table text.
        return false;
    }
}

bool IsKind(TRascenkaClassType kind, std::initializer_list<TRascenkaClassType> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

} // namespace

QString TRascenkaParent::get_NameForPrint(int Lang, bool withParams, QString &TableStr)
{
    // Makes the table text pure output: an invalid key leaves get_NameForPrintLoc before it writes
    // the text, and an old value would otherwise remain.
    TableStr.clear();
    return get_NameForPrintLoc(Lang, withParams, TableStr, GetBasisKey(), false);
}

// TableStrIn works both ways: on entry the table text to compare with, on return that of this key.
// With IsPrintTableOnly the result is the table text alone, or empty when it equals the one passed
// in. A key that CheckObosnov rejects, or a blank short code in the kinds tested below, returns an
// empty string and leaves TableStrIn as it was. Any Lang but 1 prints in Russian.
QString TRascenkaParent::get_NameForPrintLoc(int Lang, bool, QString &TableStrIn, const QString &BasisKey,
                                             bool IsPrintTableOnly)
{
    if (!TObosnovVEZ::CheckObosnov(BasisKey))
        return QString();
    TBasisParts b;
    b.Full = BasisKey;
    b.Code = TObosnovVEZ::MakeShortObosnov(BasisKey, QStringLiteral("-"));
    b.N = TObosnovVEZ::GetBooknum(BasisKey);
    b.T = TObosnovVEZ::GetTableS(BasisKey, QStringLiteral("-"));
    b.P = TObosnovVEZ::GetRascNum(BasisKey, -1, QStringLiteral("-"));
    if (IsKind(ClassType, {tpBase, tpTextPos, tpN2, tpCalc, tpBaseAx}) && b.Code.trimmed().isEmpty())
        return QString();
    if (ClassType == tpTextPos) {
        TableStrIn = b.T;
        return FObosnov;
    }
    // tpN2 passes the blank-code test above but ends here, with the other kinds that print no
    // reference; only the table goes back to the caller.
    if (!IsKind(ClassType, {tpBase, tpCalc, tpBaseAx})) {
        TableStrIn = b.T;
        return QString();
    }
    b.Book = TObosnovVEZ::GetBookS(BasisKey);
    b.Letter = TObosnovVEZ::GetBookLetter(BasisKey);
    b.Type = TObosnovVEZ::GetTPBook(BasisKey);
    const bool ua = Lang == 1;
    QString B, R;
    // A family without a scheme leaves B and R empty, so the short code stands for the whole
    // reference and the bare table is handed back.
    if (!NameByScheme(b, ua, B, R)) {
        TableStrIn = b.T;
        return b.Code;
    }
    // A text stored for the language (index 1 for Ukrainian, 0 otherwise) replaces only the table
    // part; the book text stays. It is applied before the comparison below, which must work on the
    // text that is printed.
    if (const QString &own = FObosnovPrint[ua ? 1 : 0]; !own.isEmpty())
        R = own;
    QString result;
    if (IsPrintTableOnly)
        result = R == TableStrIn ? QString() : R;
    else
        result = B + QStringLiteral(", ") + R;
    // Stored only after the comparison; any earlier, R would always equal TableStrIn and the
    // table-only result would always be empty.
    TableStrIn = R;
    return result;
}

QString TRascenkaParent::get_HarakterForPrint(int Lang, bool withPrim, bool fl_Obem)
{
    const bool ua = Lang == 1;
    QString text = GetHaracter();
    // Calculation lines of family 3 show neither the indicator nor its formula, even when fl_Obem
    // asks for them.
    if (fl_Obem && !(ClassType == tpCalc && TObosnovVEZ::GetTPBook(GetBasisKey()) == 3)) {
        text += QChar('\n') + (ua ? QStringLiteral("Розрахунковий показник:") : QStringLiteral("Основной показатель:")) +
                QChar('\n') + GetObem() + QStringLiteral(" (") + GetSize().trimmed() + QChar(')');
        const QString formula = GetFormulaObem(true, false, Lang);
        if (!formula.isEmpty())
            text += QChar('\n') + formula;
    }
    if (withPrim && !GetPrim().isEmpty())
        text = (text + QChar('\n') + QStringLiteral("Прим.: ") + GetPrim()).trimmed();
    // A quantity of 1 is not printed; 3 adds the line "Количество (N): 3".
    if (RascN != 1)
        text += QChar('\n') + (ua ? QStringLiteral("Кількість (N): ") : QStringLiteral("Количество (N): ")) +
                QString::number(RascN);
    // Each part above brings its own newline in front, so an empty description would leave a blank
    // first line; trimming removes it.
    return text.trimmed();
}
