/*
 * Holds the print options of the thirteen printed-document kinds: names, page, fonts, switches,
 * title texts and signature lines, with their defaults and storage. The kind number is the common
 * key: it indexes the entries of a set, the text tables and the table of defaults. Loading reads
 * tagged blocks over what the entries already hold, so a set needs its defaults first; what a
 * store lacks keeps its value. After a load the set raises an old store step by step to the
 * current version. Titles are found by a text key, and the getters read the entry of key "0".
 */
#include "UClassPrint.h"

#include "Translation.h"
#include "UClassLogFile.h"
#include "UStreamAssign.h"
#include "UtilSaveStream.h"

// The set is built on the first call and lives until the program ends. Callers share this one
// object, so a change made through the reference is seen by the others.
TCollPrintDoc &PrintDocDefRef()
{
    static TCollPrintDoc set;
    return set;
}

// The position is the document kind, 0-12. The Ukrainian and short tables and KindDefaults follow
// the same order, so a new kind needs a row in each of them at the same place.
const QString TipDocuments[PrintDocCount] = {
    QStringLiteral("ССР"),     QStringLiteral("ЛС 2-П"), QStringLiteral("ЛС 3-П"),  QStringLiteral("ЛС СМР"),
    QStringLiteral("ДЦ"),      QStringLiteral("РАСЧ"),   QStringLiteral("ОБСЛЕД"),  QStringLiteral("АСУТП"),
    QStringLiteral("РСЭ"),     QStringLiteral("Р КПиКС"), QStringLiteral("Акт"),    QStringLiteral("СЗ"),
    QStringLiteral("АБД"),
};

const QString TipDocumentsUa[PrintDocCount] = {
    QStringLiteral("ЗКР"),     QStringLiteral("ЛК 2-П"), QStringLiteral("ЛС 3-П"),  QStringLiteral("ЛК БМР"),
    QStringLiteral("ДЦ"),      QStringLiteral("РАЗР"),   QStringLiteral("ОБСТЕЖ"),  QStringLiteral("АСУТП"),
    QStringLiteral("РВЕ"),     QStringLiteral("Р КН(В)"), QStringLiteral("Акт"),    QStringLiteral("СЗ"),
    QStringLiteral("АБД"),
};

const QString TipDocumentsShort[PrintDocCount] = {
    QStringLiteral("1-П"),   QStringLiteral("2-П"),     QStringLiteral("3-П"),     QStringLiteral("СМР"),
    QStringLiteral("ДЦ"),    QStringLiteral("Расч."),   QStringLiteral("Обслед."), QStringLiteral("АСУТП"),
    QStringLiteral("РСЭ"),   QStringLiteral("Р КПиКС"), QStringLiteral("Акт"),     QStringLiteral("СЗ"),
    QStringLiteral("Аудит"),
};

const QString TipDocumentsShortUa[PrintDocCount] = {
    QStringLiteral("1-П"),   QStringLiteral("2-П"),     QStringLiteral("3-П"),     QStringLiteral("БМР"),
    QStringLiteral("ДЦ"),    QStringLiteral("Разр."),   QStringLiteral("Обстеж."), QStringLiteral("АСУТП"),
    QStringLiteral("РВЕ"),   QStringLiteral("Р КН(В)"), QStringLiteral("Акт"),     QStringLiteral("СЗ"),
    QStringLiteral("Аудит"),
};

// Pairs by kind: the Russian name at 2 * kind, the Ukrainian one after it. Kind 4 is found at 8
// and 9. TCollPrintDoc::Clear copies the names of the entries from here, and PrintFormsOf starts
// its list with them.
const QString TipDocumentsName[2 * PrintDocCount] = {
    QStringLiteral("Сводный сметный расчет"),
    QStringLiteral("Зведений кошторисний розрахунок"),
    QStringLiteral("Смета 2-П"),
    QStringLiteral("Кошторис 2-П"),
    QStringLiteral("Смета 3-П"),
    QStringLiteral("Кошторис 3-П"),
    QStringLiteral("Смета от СМР"),
    QStringLiteral("Кошторис від БМР"),
    QStringLiteral("Договорная цена"),
    QStringLiteral("Договірна ціна"),
    QStringLiteral("Расчеты по проекту"),
    QStringLiteral("Розрахунки за проєктом"),
    QStringLiteral("Обследование зданий"),
    QStringLiteral("Обстеження будівель"),
    QStringLiteral("Смета на АСУ ТП"),
    QStringLiteral("Кошторис на АСУ ТП"),
    QStringLiteral("Расчет стоимости гос. экспертизы"),
    QStringLiteral("Розрахунок вартості держ. експертизи"),
    QStringLiteral("Расчет КП (ДСТУ 8855:2019)"),
    QStringLiteral("Розрахунок КН (ДСТУ 8855:2019)"),
    QStringLiteral("Акт сдачи-приемки выполненных работ"),
    QStringLiteral("Акт виконаних робіт"),
    QStringLiteral("Сводка затрат"),
    QStringLiteral("Зведення витрат"),
    QStringLiteral("Расчет стоимости аудита автодорог"),
    QStringLiteral("Розрахунок вартості аудиту автодоріг"),
};

// The same pairs as TipDocumentsName, so the index is again 2 * kind plus the language; kinds 0,
// 1, 2 and 7 name the form here as well.
const QString TipDocumentsNamePrint[2 * PrintDocCount] = {
    QStringLiteral("Сводный сметный расчет по форме 1-П"),
    QStringLiteral("Зведений кошторисний розрахунок за формою 1-П"),
    QStringLiteral("Смета по форме 2-П"),
    QStringLiteral("Кошторис за формою 2-П"),
    QStringLiteral("Смета по форме 3-П"),
    QStringLiteral("Кошторис за формою 3-П"),
    QStringLiteral("Смета от СМР"),
    QStringLiteral("Кошторис від БМР"),
    QStringLiteral("Договорная цена"),
    QStringLiteral("Договірна ціна"),
    QStringLiteral("Расчеты по проекту"),
    QStringLiteral("Розрахунки за проєктом"),
    QStringLiteral("Обследование зданий"),
    QStringLiteral("Обстеження будівель"),
    QStringLiteral("Смета на АСУ ТП по форме 2-П"),
    QStringLiteral("Кошторис на АСУ ТП за формою 2-П"),
    QStringLiteral("Расчет стоимости гос. экспертизы"),
    QStringLiteral("Розрахунок вартості держ.експертизи"),
    QStringLiteral("Расчет КП (ДСТУ 8855:2019)"),
    QStringLiteral("Розрахунок КН (ДСТУ 8855:2019)"),
    QStringLiteral("Акт сдачи-приемки выполненных работ"),
    QStringLiteral("Акт виконаних робіт"),
    QStringLiteral("Сводка затрат"),
    QStringLiteral("Зведення витрат"),
    QStringLiteral("Расчет стоимости аудита автодорог"),
    QStringLiteral("Розрахунок вартості аудиту автодоріг"),
};

const QString SmetaKindArray[3] = {QStringLiteral(" (проект.)"), QStringLiteral(" (геол.)"), QStringLiteral(" (геод.)")};
const QString SmetaKindArrayUa[3] = {QStringLiteral(" (проєкт.)"), QStringLiteral(" (геол.)"), QStringLiteral(" (геод.)")};
// Indexes 0 and 2 share one text, and so do 1 and 3.
const QString TypeCalc3PArray[4] = {QStringLiteral(" (ЗП)"), QStringLiteral(" (ОП)"), QStringLiteral(" (ЗП)"),
                                    QStringLiteral(" (ОП)")};

const TFontsDiscr PrintFont[4] = {
    {QStringLiteral("Arial"), 12},
    {QStringLiteral("Arial"), 9},
    {QStringLiteral("Arial"), 8},
    {QStringLiteral("Arial"), 18},
};

QString GetTipDocuments(int Lang, int Index)
{
    // The range is checked before the tables are touched, so a wrong kind gives an empty text. A
    // language other than 1 is taken as Russian.
    if (Index < 0 || Index >= PrintDocCount)
        return QString();
    return Lang == 1 ? TipDocumentsUa[Index] : TipDocuments[Index];
}

namespace {

// These two names are keys in the stored property bag. Renaming one would make the setting of
// existing stores unreadable, and the switch would then read as off.
const QString KeyProcInFormula = QStringLiteral("IsPrintProcInFormula");
const QString KeyProcKoefsInFormula = QStringLiteral("IsPrintProcKoefsInFormula");
// The key of the title entry that the defaults fill and the getters read. It is stored with the
// entry, so it has to stay the same.
const QString TitleKey = QStringLiteral("0");

// Maps a language other than 1 to 0, which keeps the index inside the two-element text pairs.
int LangIndex(int lang) { return lang == 1 ? 1 : 0; }

// A switch byte that older stores may lack: absent, it keeps its value.
void ReadSwitch(TStream &payload, bool &value)
{
    if (payload.Remaining() >= 1)
        value = payload.ReadBool();
}

void WriteFont(TStream &p, const TFontsDiscr &font)
{
    StrToStream(p, font.Name);
    p.WriteInt32(font.sz);
}

// Reads in the order of WriteFont; the two must change together, because the fonts stand in the
// middle of tag 1 and the fields after them would shift.
void ReadFont(TStream &p, TFontsDiscr &font)
{
    StrFromStream(p, font.Name);
    font.sz = p.ReadInt32();
}

// Reads a tagged block up to its end mark without keeping anything.
void SkipTaggedBlock(TStream &stream)
{
    TMemoryStream p;
    // GetPropertyS does the reading inside the condition, so the empty body is enough. The stream
    // is left at the start of the next entry.
    while (GetPropertyS(stream, p) != END_OF_PROPERTY) {
    }
}

// Every entry takes at least the end mark of its block.
constexpr int64_t MinBlockBytes = 2;

// The kinds that TCollPrintDoc::Clear lays out with orientation 1 and a page wider than it is
// high.
bool IsLandscapeKind(int kind) { return kind == 0 || kind == 6 || kind == 11; }

// The defaults that differ from kind to kind and are plain values; the ones that concern a single
// kind stand in the switch of TCollPrintDoc::Clear.
struct TKindDefaults {
    uint8_t RoundDig;
    bool IsPrintNote;
    bool IsPrintMPProektir;
    // The kind handed to TCollPodpis::Clear. It is not always the document's own: kind 11 borrows
    // the signatures of 0, and kind 12 those of 8.
    int PodpisKind;
};

// The row number is the kind. Kinds 0 and 11 are the ones with a RoundDig of 1.
const TKindDefaults KindDefaults[PrintDocCount] = {
    {1, true, true, 0},   {0, true, true, 1},   {0, true, true, 2},  {0, true, true, 3}, {0, true, false, 4},
    {0, true, false, 5},  {0, true, true, 6},   {0, true, true, 7},  {0, true, true, 8}, {0, false, true, 9},
    {0, false, false, 10}, {1, true, true, 0}, {0, true, true, 8},
};

// The printed forms of a kind, in pairs.
QStringList PrintFormsOf(int kind)
{
    // Russian and Ukrainian texts alternate, so form n has its pair at 2 * n and 2 * n + 1. These
    // four texts are two forms.
    if (kind == 0)
        return {QStringLiteral("Форма 1-П"), QStringLiteral("Форма 1-П"), QStringLiteral("Форма 1-П (Постановление №67)"),
                QStringLiteral("Форма 1-П (Настанова №67)")};
    // Must come before the common part, which would otherwise give this kind its own name and the
    // contract price as forms.
    if (kind == 11)
        return {};
    // The other kinds start with their own name and the contract price. Kind 1 then adds four
    // pairs and ends with six forms in 12 texts; kind 2 adds two pairs and ends with four forms in
    // 8.
    QStringList forms{TipDocumentsName[2 * kind], TipDocumentsName[2 * kind + 1], QStringLiteral("Договорная цена"),
                      QStringLiteral("Договірна ціна")};
    if (kind == 1)
        forms << QStringLiteral("Смета 2-П (проверочная)") << QStringLiteral("Кошторис 2-П (перевірочна)")
              << QStringLiteral("Форма № 3-На (ДСТУ-Н Б Д.1.1-8:2008)")
              << QStringLiteral("Форма № 3-На (ДСТУ-Н Б Д.1.1-8: 2008)")
              << QStringLiteral("Смета 2-П (Постановление №67)") << QStringLiteral("Кошторис 2-П (Настанова №67)")
              << QStringLiteral("Смета 2-П (Постановление №67. Прил. 4)")
              << QStringLiteral("Кошторис 2-П (Настанова №67. Додаток 4)");
    else if (kind == 2)
        forms << QStringLiteral("Форма 3-П (Упрощенная)") << QStringLiteral("Форма 3-П (Спрощена)")
              << QStringLiteral("Форма 3-П (Постановление №67)") << QStringLiteral("Форма 3-П (Настанова №67)");
    return forms;
}

// The default title texts of a kind: title, subtitle and captions.
struct TDefaultTitle {
    // Also the index of the entry that takes the title, so it must stay inside the set.
    int Kind;
    QString Title[2];
    QString SubTitle[2];
    // True when the entry also gets the captions for the contractor and the customer from
    // SetActCaptions.
    bool ActCaptions;
};

const QString SubTitleProj[2] = {QStringLiteral("на проектные, научно-проектные, изыскательские работы"),
                                 QStringLiteral("на проєктні, науково-проєктні, вишукувальні роботи")};
const QString SubTitleDC[2] = {QStringLiteral("на выполнение проектных, научно-проектных, изыскательских работ"),
                               QStringLiteral("на виконання проєктних, науково-проєктних, вишукувальних робіт")};
const QString TitleSmeta[2] = {QStringLiteral("СМЕТА"), QStringLiteral("КОШТОРИС")};

// Rows are found by their Kind field, not by position. Kinds 5 and 9 have no row and so get no
// default title; kind 12 has its own record below.
const TDefaultTitle DefaultTitles[] = {
    {0, {QStringLiteral("СВОДНАЯ СМЕТА"), QStringLiteral("ЗВЕДЕНИЙ КОШТОРИС")}, {SubTitleProj[0], SubTitleProj[1]}, false},
    {1, {TitleSmeta[0], TitleSmeta[1]}, {SubTitleProj[0], SubTitleProj[1]}, false},
    {2, {TitleSmeta[0], TitleSmeta[1]}, {QStringLiteral("на выполнение работ"), QStringLiteral("на виконання робіт")}, false},
    {3, {TitleSmeta[0], TitleSmeta[1]}, {SubTitleProj[0], SubTitleProj[1]}, false},
    {4, {QStringLiteral("ДОГОВОРНАЯ ЦЕНА"), QStringLiteral("ДОГОВІРНА ЦІНА")}, {SubTitleDC[0], SubTitleDC[1]}, false},
    {6,
     {TitleSmeta[0], TitleSmeta[1]},
     {QStringLiteral("на обследование, оценку технического состояния и паспотризацию зданий и сооружений"),
      QStringLiteral("на обстеження, оцінку технічного стану і паспортизацію будівель і споруд")},
     false},
    {7,
     {TitleSmeta[0], TitleSmeta[1]},
     {QStringLiteral("на разработку технической документации на АСУ ТП"),
      QStringLiteral("на розробку технічної документації на АСУ ТП")},
     false},
    {8, {QStringLiteral("РАСЧЕТ СТОИМОСТИ ЭКСПЕРТИЗЫ"), QStringLiteral("РОЗРАХУНОК ВАРТОСТІ ЕКСПЕРТИЗИ")}, {}, false},
    {10,
     {QStringLiteral("АКТ"), QStringLiteral("АКТ")},
     {QStringLiteral("сдачи-приемки выполненых проектных, научно-проектных, изыскательских и дополнительных работ за "
                     "Договором"),
      QStringLiteral("здачі-прийманні виконаних проєктних, науково-проєктних, вишукувальних та додаткових робіт за "
                     "Договором")},
     true},
    {11, {QStringLiteral("СВОДКА ЗАТРАТ"), QStringLiteral("ЗВЕДЕННЯ ВИТРАТ")}, {SubTitleDC[0], SubTitleDC[1]}, false},
};

// Kept apart from the table because the version steps treat it separately: step 5 sets this title
// alone and must leave the titles of the other kinds as loaded.
const TDefaultTitle AuditTitle = {
    12,
    {QStringLiteral("РАСЧЕТА СТОИМОСТИ АУДИТА БЕЗОПАСНОСТИ АВТОМОБИЛЬНЫХ ДОРОГ"),
     QStringLiteral("РОЗРАХУНОК ВАРТОСТІ АУДИТУ БЕЗПЕКИ АВТОМОБІЛЬНИХ ДОРІГ")},
    {},
    true};

// Writes the four caption texts and leaves the title and subtitle of the entry alone, which lets
// the version steps call it on a title that was loaded.
void SetActCaptions(TTitleName &title)
{
    title.NamePodryad[0] = QStringLiteral("ИСПОЛНИТЕЛЬ");
    title.NamePodryad[1] = QStringLiteral("ВИКОНАВЕЦЬ");
    title.NameZakazchik[0] = QStringLiteral("ЗАКАЗЧИК");
    title.NameZakazchik[1] = QStringLiteral("ЗАМОВНИК");
}

// Empties the entry's title list and gives it the one default entry.
void SetDefaultTitle(TPrintDoc &doc, const TDefaultTitle &def)
{
    // Titles under other keys go as well. With the list empty, the next call has to create the
    // entry and so gives it the key.
    doc.ClearTitles();
    TTitleName &title = doc.TitleByKey(TitleKey);
    for (int l = 0; l < 2; ++l) {
        title.NameSmetaTitle[l] = def.Title[l];
        title.NameSmetaSubTitle[l] = def.SubTitle[l];
    }
    if (def.ActCaptions)
        SetActCaptions(title);
}

} // namespace

// ---------------------------------------------------------------------------
// TTitleName

void TTitleName::SaveToStream(TStream &stream) const
{
    // Part of the print options: in place, as they are.
    TPropertyWriter w(stream, TPropertyWriter::TPayloads::InPlace);
    // One payload serves the tags in turn: the fields written since the last Put become the
    // content of the tag that the next Put names.
    TMemoryStream &p = w.Payload();
    StrToStream(p, NameSmetaTitle[0]);
    StrToStream(p, NameSmetaSubTitle[0]);
    // The key travels in tag 1 with the Russian texts. Without that tag a loaded title would not
    // get its key from the store, and the search by key could not find it.
    StrToStream(p, NameTitle);
    w.Put(1);
    StrToStream(p, NameSmetaTitle[1]);
    StrToStream(p, NameSmetaSubTitle[1]);
    w.Put(2);
    StrToStream(p, NameZakazchik[0]);
    StrToStream(p, NameZakazchik[1]);
    StrToStream(p, NamePodryad[0]);
    StrToStream(p, NamePodryad[1]);
    w.Put(3);
    w.End();
}

void TTitleName::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    // The tags may come in any order. A missing one leaves its fields as they were, and an unknown
    // one is passed over by the default case.
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            StrFromStream(p, NameSmetaTitle[0]);
            StrFromStream(p, NameSmetaSubTitle[0]);
            StrFromStream(p, NameTitle);
            break;
        case 2:
            StrFromStream(p, NameSmetaTitle[1]);
            StrFromStream(p, NameSmetaSubTitle[1]);
            break;
        case 3:
            StrFromStream(p, NameZakazchik[0]);
            StrFromStream(p, NameZakazchik[1]);
            StrFromStream(p, NamePodryad[0]);
            StrFromStream(p, NamePodryad[1]);
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// TPrintDoc

TPrintDoc::TPrintDoc() : Podpis(std::make_unique<TCollPodpis>()), FPropJson(std::make_unique<TPropJSON>())
{
    // The two owned objects must exist by now: Clear sets the formula switches through FPropJson.
    Clear();
}

TPrintDoc::~TPrintDoc() = default;

// Resets print switches, RoundDig and the form list. Page, fonts, names, titles and signatures
// stay as they are; TCollPrintDoc::Clear sets those by kind.
void TPrintDoc::Clear()
{
    IsPrintVidRabotRasc = false;
    IsPrintVidRabotRazdel = false;
    IsPrintVidRabotSmeta = false;
    IsPrintVidRabotRascCorrect = false;
    IsPrintVidRabotRascExcept = false;
    IsPrintFormulaSymb = true;
    // This switch and the next have no field of their own. Their setters write "0" into the
    // property bag, so the keys are present from the start.
    SetIsPrintProcInFormula(false);
    SetIsPrintProcKoefsInFormula(false);
    IsPrintSostavRabot = false;
    IsBoldNameDoc = false;
    IsBoldPodryad = false;
    IsBoldZakaz = false;
    PrintNumbOfRasc = false;
    PrintNumbOfMeaningfulLine = false;
    RoundDig = 0;
    IsPrint3P_Details = true;
    IsPrintZero = false;
    IsSolidPodp = true;
    IsPrintKoefsFullNames = false;
    IsPrintDCCalc = true;
    IsPrintOsnPokaz = true;
    IsDogovorPrice = false;
    IsPrintMPZakazchik = false;
    IsPrintMPProektir = true;
    IsPrintFullSMRin1P = false;
    IsPrintPrilogKStr = false;
    IsPrintNomZakazaStr = false;
    IsPrintNakladnInf = true;
    IsPrintObshDogSum = false;
    IsPrintPredVipoln = true;
    IsPrintAvansSum = true;
    PrintFormList.clear();
}

void TPrintDoc::SaveToStream(TStream &stream) const
{
    // Written for every estimate of a project: in place.
    TPropertyWriter w(stream, TPropertyWriter::TPayloads::InPlace);
    // The tag numbers and the order of fields inside a tag are the stored layout, and
    // LoadFromStream reads them back in the same order. A new switch belongs at the end of a tag,
    // where older stores simply run out, or under a new number; put in the middle, it would shift
    // the fields behind it.
    TMemoryStream &p = w.Payload();
    StrToStream(p, NameDoc);
    p.WriteInt32(TypeDoc);
    p.WriteByte(Orientation);
    p.WriteInt32(MarginLeft);
    p.WriteInt32(MarginTop);
    p.WriteBool(MirrorField);
    for (const TFontsDiscr &font : Fonts)
        WriteFont(p, font);
    p.WriteInt32(PrintTitle);
    p.WriteBool(IsPrintNote);
    w.Put(1);
    // The signature block is nested whole, with its own count and its own tagged lines inside the
    // content of tag 2.
    Podpis->SaveToStream(p);
    w.Put(2);
    p.WriteBool(IsPrintVidRabotRasc);
    p.WriteBool(IsPrintVidRabotRazdel);
    p.WriteBool(IsPrintVidRabotSmeta);
    w.Put(3);
    w.PutBool(4, IsPrintFormulaSymb);
    p.WriteBool(IsBoldNameDoc);
    p.WriteBool(IsBoldPodryad);
    p.WriteBool(IsBoldZakaz);
    w.Put(5);
    w.PutByte(6, RoundDig);
    w.PutBool(7, IsPrint3P_Details);
    w.PutBool(8, IsSolidPodp);
    w.PutBool(9, IsPrintKoefsFullNames);
    w.PutBool(10, IsPrintDCCalc);
    w.PutBool(11, IsPrintOsnPokaz);
    p.WriteBool(IsPrintProjPartRasc);
    p.WriteBool(IsPrintProjPartRazdel);
    p.WriteBool(IsPrintProjPartSmeta);
    p.WriteBool(IsPrintMPZakazchik);
    w.Put(12);
    p.WriteInt32(MarginRight);
    p.WriteInt32(MarginBottom);
    p.WriteInt32(PaperWidth);
    p.WriteInt32(PaperHeight);
    p.WriteInt32(PaperSize);
    p.WriteBool(IsBoldSDigits);
    w.Put(13);
    w.PutBool(14, IsPrintFullSMRin1P);
    p.WriteBool(IsPrintPrilogKStr);
    p.WriteBool(IsPrintNomZakazaStr);
    p.WriteBool(IsPrintMPProektir);
    w.Put(15);
    p.WriteBool(IsObjNameTitle);
    p.WriteBool(IsStadProjTitle);
    w.Put(16);
    p.WriteBool(IsPrintNakladnInf);
    p.WriteBool(IsPrintObshDogSum);
    p.WriteBool(IsPrintPredVipoln);
    p.WriteBool(IsPrintAvansSum);
    w.Put(17);
    w.PutBool(18, IsPrintSostavRabot);
    w.PutBool(19, IsPrintZero);
    p.WriteBool(IsPrintVidRabotRascCorrect);
    p.WriteBool(IsPrintVidRabotRascExcept);
    p.WriteBool(PrintNumbOfRasc);
    p.WriteBool(PrintNumbOfMeaningfulLine);
    w.Put(20);
    w.PutStr(21, NameDocUa);
    FTitleName.SaveItems(p);
    w.Put(22);
    // Stores just the number of the form. PrintFormList itself is not written; it comes from
    // TCollPrintDoc::Clear or from the version step that rebuilds it.
    w.PutInt32(23, PrintFormNum);
    // Carries the two formula switches kept in the bag, so they need no tag of their own.
    FPropJson->SaveToStream(p);
    w.Put(24);
    w.End();
}

void TPrintDoc::LoadFromStream(TStream &stream)
{
    // An empty stream is accepted and changes nothing, so the entry keeps its present options.
    if (stream.Remaining() == 0)
        return;
    TMemoryStream p;
    // Each tag arrives alone in p, so a field that a shorter tag lacks cannot be taken from the
    // tag behind it. Tags that are absent leave their options unchanged.
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            // The fields up to PrintTitle are read without a check, so a tag 1 that ends before
            // them is a read error. Just the note switch at the end may be missing.
            StrFromStream(p, NameDoc);
            TypeDoc = p.ReadInt32();
            Orientation = p.ReadByte();
            MarginLeft = p.ReadInt32();
            MarginTop = p.ReadInt32();
            MirrorField = p.ReadBool();
            for (TFontsDiscr &font : Fonts)
                ReadFont(p, font);
            PrintTitle = p.ReadInt32();
            ReadSwitch(p, IsPrintNote);
            break;
        case 2:
            // Goes into the existing signature block: slots beyond the stored count keep the posts
            // they have.
            Podpis->LoadFromStream(p);
            break;
        case 3:
            ReadSwitch(p, IsPrintVidRabotRasc);
            ReadSwitch(p, IsPrintVidRabotRazdel);
            ReadSwitch(p, IsPrintVidRabotSmeta);
            break;
        case 4:
            ReadSwitch(p, IsPrintFormulaSymb);
            break;
        case 5:
            ReadSwitch(p, IsBoldNameDoc);
            ReadSwitch(p, IsBoldPodryad);
            ReadSwitch(p, IsBoldZakaz);
            break;
        case 6:
            if (p.Remaining() >= 1)
                RoundDig = p.ReadByte();
            break;
        case 7:
            ReadSwitch(p, IsPrint3P_Details);
            break;
        case 8:
            ReadSwitch(p, IsSolidPodp);
            break;
        case 9:
            ReadSwitch(p, IsPrintKoefsFullNames);
            break;
        case 10:
            // The contract-price calculation is always printed now, whatever
            // older documents chose.
            IsPrintDCCalc = true;
            break;
        case 11:
            ReadSwitch(p, IsPrintOsnPokaz);
            break;
        case 12:
            ReadSwitch(p, IsPrintProjPartRasc);
            ReadSwitch(p, IsPrintProjPartRazdel);
            ReadSwitch(p, IsPrintProjPartSmeta);
            ReadSwitch(p, IsPrintMPZakazchik);
            break;
        case 13:
            // The five numbers are required and a shorter tag is a read error; the bold switch
            // after them may be missing.
            MarginRight = p.ReadInt32();
            MarginBottom = p.ReadInt32();
            PaperWidth = p.ReadInt32();
            PaperHeight = p.ReadInt32();
            PaperSize = p.ReadInt32();
            ReadSwitch(p, IsBoldSDigits);
            break;
        case 14:
            ReadSwitch(p, IsPrintFullSMRin1P);
            break;
        case 15:
            ReadSwitch(p, IsPrintPrilogKStr);
            ReadSwitch(p, IsPrintNomZakazaStr);
            ReadSwitch(p, IsPrintMPProektir);
            break;
        case 16:
            ReadSwitch(p, IsObjNameTitle);
            ReadSwitch(p, IsStadProjTitle);
            break;
        case 17:
            ReadSwitch(p, IsPrintNakladnInf);
            ReadSwitch(p, IsPrintObshDogSum);
            ReadSwitch(p, IsPrintPredVipoln);
            ReadSwitch(p, IsPrintAvansSum);
            break;
        case 18:
            ReadSwitch(p, IsPrintSostavRabot);
            break;
        case 19:
            ReadSwitch(p, IsPrintZero);
            break;
        case 20:
            ReadSwitch(p, IsPrintVidRabotRascCorrect);
            ReadSwitch(p, IsPrintVidRabotRascExcept);
            ReadSwitch(p, PrintNumbOfRasc);
            ReadSwitch(p, PrintNumbOfMeaningfulLine);
            break;
        case 21:
            StrFromStream(p, NameDocUa);
            break;
        case 22: {
            // Fewer than 4 bytes cannot hold the count of the list, so such a tag leaves the
            // present titles in place.
            if (p.Remaining() < 4)
                break;
            // The stored titles replace the list as a whole and are not merged by key: a default
            // title that the store does not hold is gone after this.
            FTitleName.Clear();
            FTitleName.LoadItems(p, MinBlockBytes);
            break;
        }
        case 23:
            if (p.Remaining() >= 4)
                PrintFormNum = p.ReadInt32();
            break;
        case 24:
            FPropJson->LoadFromStream(p);
            break;
        default:
            break;
        }
    }
}

// The key must match exactly, including case. The result for a missing key is passed straight to
// Title, which then has to give none; FindTitle and TitleByKey both rely on that.
int TPrintDoc::IndexOfTitle(const QString &key) const
{
    return FTitleName.FindIndex([&key](const TTitleName &title) { return title.NameTitle == key; });
}

const TTitleName *TPrintDoc::FindTitle(const QString &key) const { return Title(IndexOfTitle(key)); }

// Looks like a search but may change the entry: a missing key gets a new title at once. Code that
// just wants to look should use FindTitle, which gives none instead.
TTitleName &TPrintDoc::TitleByKey(const QString &key)
{
    if (TTitleName *found = Title(IndexOfTitle(key)))
        return *found;
    TTitleName *title = Title(FTitleName.Add(std::make_unique<TTitleName>()));
    // The key is set before the reference is handed out, so a second call with the same key finds
    // this title and does not add another.
    title->NameTitle = key;
    return *title;
}

QString TPrintDoc::GetNameSmetaTitle(int Lang) const
{
    // Like the three getters after it, uses FindTitle, so asking for a text of an entry without a
    // default title gives an empty string and adds nothing.
    const TTitleName *t = FindTitle(TitleKey);
    return t ? t->NameSmetaTitle[LangIndex(Lang)] : QString();
}

QString TPrintDoc::GetNameSmetaSubTitle(int Lang) const
{
    const TTitleName *t = FindTitle(TitleKey);
    return t ? t->NameSmetaSubTitle[LangIndex(Lang)] : QString();
}

QString TPrintDoc::GetPodrydTitle(int Lang) const
{
    const TTitleName *t = FindTitle(TitleKey);
    return t ? t->NamePodryad[LangIndex(Lang)] : QString();
}

QString TPrintDoc::GetZakazchikTitle(int Lang) const
{
    const TTitleName *t = FindTitle(TitleKey);
    return t ? t->NameZakazchik[LangIndex(Lang)] : QString();
}

void TPrintDoc::SetTitle(const QString &key, const QString &titleRu, const QString &titleUa,
                         const QString &subTitleRu, const QString &subTitleUa, const QString &zakazRu,
                         const QString &zakazUa, const QString &podryadRu, const QString &podryadUa)
{
    // The title is created if the key is new, even when the texts passed are all empty.
    TTitleName &t = TitleByKey(key);
    // An empty argument means "leave as it is". A caller can pass just titleRu and keep the other
    // seven texts, but cannot blank a text this way.
    auto set = [](QString &field, const QString &value) {
        if (!value.isEmpty())
            field = value;
    };
    set(t.NameSmetaTitle[0], titleRu);
    set(t.NameSmetaTitle[1], titleUa);
    set(t.NameSmetaSubTitle[0], subTitleRu);
    set(t.NameSmetaSubTitle[1], subTitleUa);
    set(t.NameZakazchik[0], zakazRu);
    set(t.NameZakazchik[1], zakazUa);
    set(t.NamePodryad[0], podryadRu);
    set(t.NamePodryad[1], podryadUa);
}

namespace {

// The bag holds text, so the value is parsed: "-1" and "1" are on, "0" is off, and a text that is
// not a whole number counts as off.
bool BagSwitch(TPropJSON &bag, const QString &key)
{
    bool ok = false;
    const int value = bag.ValueStr(key).toInt(&ok);
    return ok && value != 0;
}

} // namespace

bool TPrintDoc::IsPrintProcInFormula() const { return BagSwitch(*FPropJson, KeyProcInFormula); }

void TPrintDoc::SetIsPrintProcInFormula(bool value)
{
    // On is written as "-1". BagSwitch accepts other non-zero numbers too, but stores made here
    // hold one of these two texts.
    FPropJson->Add(KeyProcInFormula, value ? QStringLiteral("-1") : QStringLiteral("0"));
}

bool TPrintDoc::IsPrintProcKoefsInFormula() const { return BagSwitch(*FPropJson, KeyProcKoefsInFormula); }

void TPrintDoc::SetIsPrintProcKoefsInFormula(bool value)
{
    FPropJson->Add(KeyProcKoefsInFormula, value ? QStringLiteral("-1") : QStringLiteral("0"));
}

// ---------------------------------------------------------------------------
// TCollPrintDoc

TCollPrintDoc::TCollPrintDoc()
{
    // The entries are made once and then refilled by Clear, a load or Assign, so a pointer from
    // Item stays good while the set lives. Clear needs them to exist.
    for (auto &entry : FItem)
        entry = std::make_unique<TPrintDoc>();
    Clear();
}

TPrintDoc *TCollPrintDoc::Item(int index) const
{
    // An index outside 0-12 gives none, so callers with a kind from elsewhere have to test the
    // result.
    return index >= 0 && index < PrintDocCount ? FItem[size_t(index)].get() : nullptr;
}

void TCollPrintDoc::Clear()
{
    // Three layers, from general to special: values common to the kinds, then the row of
    // KindDefaults and the page, then the switch for single kinds. The later layers overwrite the
    // earlier ones, so their order matters.
    for (int kind = 0; kind < PrintDocCount; ++kind) {
        TPrintDoc &d = *FItem[size_t(kind)];
        const TKindDefaults &def = KindDefaults[kind];
        d.NameDoc = TipDocumentsName[2 * kind];
        d.NameDocUa = TipDocumentsName[2 * kind + 1];
        // The entry number and TypeDoc differ for two kinds: entry 11 is of type 0 and entry 12 of
        // type 8. Elsewhere they are equal, so the type cannot stand in for the index.
        d.TypeDoc = kind == 11 ? 0 : kind == 12 ? 8 : kind;
        d.MarginRight = 50;
        d.MarginBottom = 50;
        d.MirrorField = false;
        d.PrintTitle = 0;
        d.IsSolidPodp = true;
        // Kind 5 keeps the name its first font already has; its size is still set on the next
        // line.
        if (kind != 5)
            d.Fonts[0].Name = QStringLiteral("Times New Roman CYR");
        d.Fonts[0].sz = 14;
        d.Fonts[1] = {QStringLiteral("Times New Roman CYR"), 10};
        d.Fonts[2] = {QStringLiteral("Arial CYR"), 9};
        d.IsPrintPrilogKStr = false;
        d.IsPrintNomZakazaStr = false;
        d.IsPrintMPZakazchik = false;
        d.PrintFormNum = -1;
        d.PrintFormList = PrintFormsOf(kind);
        // Takes the signature kind from the table, not the loop counter: entry 12 passes 8 and
        // gets the expert's line.
        d.Podpis->Clear(def.PodpisKind);
        // Orientation and paper size are separate fields and have to agree, so they are set
        // together. The margins turn with the page: 50 left and 150 top here, 150 left and 50 top
        // for the upright kinds, except kind 3 with 100 at the top.
        if (IsLandscapeKind(kind)) {
            d.Orientation = 1;
            d.PaperWidth = 2970;
            d.PaperHeight = 2100;
            d.MarginLeft = 50;
            d.MarginTop = 150;
        } else {
            d.Orientation = 0;
            d.PaperWidth = 2100;
            d.PaperHeight = 2970;
            d.MarginLeft = 150;
            d.MarginTop = kind == 3 ? 100 : 50;
        }
        d.RoundDig = def.RoundDig;
        d.IsPrintNote = def.IsPrintNote;
        d.IsPrintMPProektir = def.IsPrintMPProektir;
        // Kinds 0 and 11 are left out, so these two title switches keep the value they have there.
        if (kind != 0 && kind != 11) {
            d.IsObjNameTitle = false;
            d.IsStadProjTitle = false;
        }
        switch (kind) {
        case 1:
            d.PrintNumbOfRasc = true;
            d.PrintNumbOfMeaningfulLine = false;
            break;
        case 6:
            d.IsPrintSostavRabot = false;
            break;
        // Kinds 9 and 10 both switch off the formula symbols and the main indicator; kind 10 adds
        // the bold settings.
        case 9:
            d.IsPrintFormulaSymb = false;
            d.IsPrintOsnPokaz = false;
            break;
        case 10:
            d.IsPrintFormulaSymb = false;
            d.IsPrintOsnPokaz = false;
            d.IsBoldNameDoc = true;
            d.IsBoldPodryad = true;
            d.IsBoldZakaz = true;
            d.IsBoldSDigits = false;
            break;
        default:
            break;
        }
    }
    // Rebuilds the titles of the kinds listed in DefaultTitles, after the loop because it works on
    // the set as a whole. Titles of kinds 5 and 9 are not touched.
    UpdateTitleName(2);
    // A new set is made at the current version and passes no version step:
    // the audit title, which older stores got from a step, is a default.
    UpdateTitleName(5);
}

void TCollPrintDoc::Assign(const TCollPrintDoc &source)
{
    // Without this test, assigning a set to itself would reset it: Clear would wipe the options
    // before they could be copied.
    if (&source == this)
        return;
    // The defaults go in first because the stream does not carry everything: PrintFormList, for
    // one, comes from here.
    Clear();
    AssignThroughStream(*this, source);
}

void TCollPrintDoc::SaveToStream(TStream &stream) const
{
    // The count comes first so that a reader with a different number of kinds can tell how many
    // entry blocks to pass before the closing block.
    stream.WriteInt32(PrintDocCount);
    for (const auto &entry : FItem)
        entry->SaveToStream(stream);
    // A closing tagged block for what belongs to the set and not to one entry. Its version tag
    // decides which steps the next load runs.
    TPropertyWriter w(stream);
    w.PutInt32(1, FVersion);
    w.PutBool(2, OpenExportFile);
    w.End();
}

void TCollPrintDoc::LoadFromStream(TStream &stream)
{
    if (stream.Remaining() == 0)
        return;
    // Stays 0 when the store has no closing block or no version tag, so such a store passes
    // through every version step.
    int32_t stored = 0;
    try {
        const int32_t count = ReadListCount(stream, MinBlockBytes);
        for (int32_t i = 0; i < count; ++i) {
            // Entries past the last known kind are read and dropped, so that the closing block is
            // still found at its place. With 15 stored entries, the last two are skipped; with 10,
            // entries 10-12 keep what they hold.
            if (i < PrintDocCount)
                FItem[size_t(i)]->LoadFromStream(stream);
            else
                SkipTaggedBlock(stream);
        }
        // A store may end right after the entries; reading a tag there would fail.
        if (stream.Remaining() > 0) {
            TMemoryStream p;
            for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
                if (code == 1)
                    stored = p.ReadInt32();
                else if (code == 2)
                    ReadSwitch(p, OpenExportFile);
            }
        }
    } catch (const EStreamError &e) {
        // The log gets the technical reason, the caller a message meant for the user. The
        // exception leaves before the version steps, so the entries read so far stay as read and
        // FVersion keeps its old value.
        LogFile->Write(QStringLiteral("Ошибка при чтении параметров печати документов: ") + QString::fromUtf8(e.what()));
        throw EPrintDocLoad(Tr(QStringLiteral("Ошибка при чтении параметров печати документов: сохраненные "
                                              "параметры повреждены. Прочитанная часть оставлена, остальные "
                                              "параметры не изменены.")));
    }
    // Runs after the complete read, because the steps overwrite loaded values and would be undone
    // by entries read later.
    UpdateForVer(stored);
}

void TCollPrintDoc::UpdateActCaptions()
{
    // TitleByKey creates the title if the loaded entry has none under this key, so the captions
    // always find a place.
    SetActCaptions(FItem[10]->TitleByKey(TitleKey));
}

void TCollPrintDoc::UpdateForVer(int32_t ver)
{
    // Set before the range test, so a store of the current version or a higher one keeps its
    // number and its options are left alone.
    FVersion = ver;
    if (ver < 0 || ver >= PrintDocVersion)
        return;
    // Runs the steps one after another from the stored version: a store of version 3 begins with
    // case 3 and skips the earlier ones. A step may rely on the ones before it, so a new one
    // belongs at the end together with a higher PrintDocVersion.
    for (int32_t step = ver; step < PrintDocVersion; ++step) {
        switch (step) {
        case 0: {
            TPrintDoc &project = *FItem[0];
            // Only 0 is raised to 1; another rounding that was stored is kept.
            if (project.RoundDig == 0)
                project.RoundDig = 1;
            // Gives a page that is already turned the matching paper size. An upright one keeps
            // its size and orientation.
            if (project.Orientation == 1) {
                project.PaperWidth = 2970;
                project.PaperHeight = 2100;
            }
            TPrintDoc &inspection = *FItem[6];
            // Turns the upright page and swaps its paper size with it; the margins stay as loaded.
            if (inspection.Orientation == 0) {
                inspection.Orientation = 1;
                inspection.PaperWidth = 2970;
                inspection.PaperHeight = 2100;
            }
            break;
        }
        // Both steps rebuild the default titles, so titles loaded from a store of version 0, 1 or
        // 2 are replaced. A store that passes both ends the same as after one.
        case 1:
        case 2:
            UpdateTitleName(2);
            break;
        case 3:
            UpdatePrintForm();
            break;
        case 4:
            // Sets the captions in the title and the signature lines together, as both name the
            // same two parties. The stored signature lines of this entry are lost here.
            UpdateActCaptions();
            FItem[10]->Podpis->Clear(10);
            break;
        case 5:
            UpdateTitleName(5);
            break;
        case 6:
            // Repeats the captions of step 4 for stores that start after it; for the others the
            // result is the same.
            UpdateActCaptions();
            break;
        default:
            break;
        }
    }
    // Marks the set as current, so the next save writes the new number and the steps do not
    // overwrite the user's later changes on the next load.
    FVersion = PrintDocVersion;
}

void TCollPrintDoc::UpdateTitleName(int32_t ver)
{
    // The argument names a step, not the version of a store: up to 2 rebuilds the titles of
    // DefaultTitles, 5 sets the audit title, and other numbers do nothing.
    if (ver <= 2) {
        for (const TDefaultTitle &def : DefaultTitles)
            SetDefaultTitle(*FItem[size_t(def.Kind)], def);
    } else if (ver == 5) {
        SetDefaultTitle(*FItem[size_t(AuditTitle.Kind)], AuditTitle);
    }
}

void TCollPrintDoc::UpdatePrintForm()
{
    // Covers kinds 0-3 and leaves the lists of the higher kinds as TCollPrintDoc::Clear set them.
    // The chosen PrintFormNum is not changed.
    for (int kind = 0; kind <= 3; ++kind)
        FItem[size_t(kind)]->PrintFormList = PrintFormsOf(kind);
}
