/*
 * Turns the context of a window into a list of integer tab kinds, and a tab kind into a caption or
 * a filter for database rows. MakeKoefTabs fixes which tabs exist and in what order.
 * KoefOpeningTab and KoefTabKindAt must be given that same list, because an index has a meaning
 * only within it. Nothing is stored between calls.
 */
#include "UKoefficentTabs.h"

#include "Translation.h"

#include <algorithm>
#include <limits>

namespace {

bool OneOf(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

int IndexOf(const std::vector<int> &tabs, int kind)
{
    const auto it = std::find(tabs.begin(), tabs.end(), kind);
    return it == tabs.end() ? -1 : int(it - tabs.begin());
}

} // namespace

std::vector<int> MakeKoefTabs(const TKoefWindowContext &c)
{
    std::vector<int> tabs;
    const bool choosing = c.Mode == 1 || c.Mode == 3;
    // Modes 0 and 2 get the index tab whatever the DocOwner; the choosing modes get it only for an
    // owner outside this list, such as the default -1.
    if (c.Mode == 0 || c.Mode == 2 || (choosing && !OneOf(c.DocOwner, {0, 10, 20, 30, 50, 60, 61, 62, 70})))
        tabs.push_back(ktIndex);
    if (!OneOf(c.DocOwner, {50, 60, 61, 62}) && c.Mode != 2) {
        // SmetaType 0 needs SmetaKind 0 here, types 2 and 5 do not get the tab, and other types,
        // -1 included, get it for any SmetaKind.
        if ((c.SmetaType == 0 && c.SmetaKind == 0) || !OneOf(c.SmetaType, {0, 2, 5}))
            tabs.push_back(ktNormative);
        // False only for SmetaType 0 with a positive SmetaKind. TypeProj 1 to 4 then add no tab,
        // while 0, 5 and -1 are not affected.
        const bool dstuAllowed = c.SmetaType != 0 || c.SmetaKind <= 0;
        switch (c.TypeProj) {
        case 0:
            tabs.push_back(ktDbn2000);
            break;
        case 1:
            if (dstuAllowed)
                tabs.push_back(ktDstu2013);
            break;
        case 2:
        case 3:
        case 4:
            if (dstuAllowed)
                tabs.push_back(ktDstu2013Amended);
            break;
        case 5:
            tabs.push_back(ktGuidance);
            break;
        case -1:
            tabs.insert(tabs.end(), {ktDbn2000, ktDstu2013, ktDstu2013Amended, ktGuidance});
            break;
        default:
            break;
        }
    }
    if (c.DocOwner == 30 || c.DocOwner == 50)
        tabs.push_back(ktTechPart);
    if (c.SmetaType == 0 && c.SmetaKind > 0 && OneOf(c.DocOwner, {10, 20, 30}))
        tabs.push_back(ktGeneralInstructions);
    if (OneOf(c.DocOwner, {60, 61, 62}))
        tabs.push_back(ktAsuTechPart);
    if (c.Mode != 2)
        tabs.push_back(ktUser);
    // Added last, so the fallback to the last tab in KoefOpeningTab lands here in the choosing
    // modes.
    if (choosing)
        tabs.push_back(ktSelected);
    return tabs;
}

QString KoefTabCaption(int tabKind)
{
    switch (tabKind) {
    case ktIndex: return QStringLiteral("Индексные");
    case ktNormative: return QStringLiteral("Нормативные");
    case ktDbn2000: return QStringLiteral("ДБН 1.1-7-2000");
    case ktDstu2013: return QStringLiteral("ДСТУ Б Д.1.1-7:2013");
    case ktDstu2013Amended: return QStringLiteral("ДСТУ Б Д.1.1-7:2013 с изменениями");
    case ktGuidance: return QStringLiteral("КНУ Руководство по определению стоимости ПИР и обследования");
    case ktTechPart: return QStringLiteral("Техническая часть");
    case ktGeneralInstructions: return QStringLiteral("СЦИР-82. Общие указания");
    case ktAsuTechPart: return QStringLiteral("Техническая часть (АСУ ТП)");
    case ktUser: return QStringLiteral("Пользовательские");
    case ktSelected: return QStringLiteral("Выбранные");
    default: return {};
    }
}

int KoefTabKindAt(const std::vector<int> &tabs, int index)
{
    // Tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || index >= int(tabs.size()))
        throw std::runtime_error(Tr(QStringLiteral("Ошибка. Номер не допустимый номер закладки!")).toStdString());
    return tabs[size_t(index)];
}

int KoefOpeningTab(const TKoefWindowContext &c, const std::vector<int> &tabs, bool callerHasItems)
{
    if (tabs.empty())
        return -1;
    const int last = int(tabs.size()) - 1;
    int wanted = -1;
    switch (c.Mode) {
    case 0:
        wanted = ktIndex;
        break;
    case 2:
        return last;
    case 1:
    case 3:
        // Items passed by the caller outweigh the DocOwner. An owner outside the three groups
        // opens on tab 0, which MakeKoefTabs makes the index tab for exactly those owners.
        if (callerHasItems)
            wanted = ktSelected;
        else if (OneOf(c.DocOwner, {0, 10, 20, 70}))
            wanted = ktNormative;
        else if (OneOf(c.DocOwner, {30, 50}))
            wanted = ktTechPart;
        else if (OneOf(c.DocOwner, {60, 61, 62}))
            wanted = ktAsuTechPart;
        else
            return 0;
        break;
    default:
        return 0;
    }
    // The wanted tab may not have been made. With Mode 1, DocOwner 10, SmetaType 2 and no items,
    // the normative tab is wanted but absent, so the last one, ktSelected, opens.
    const int index = IndexOf(tabs, wanted);
    return index < 0 ? last : index;
}

std::optional<TKoefTabRows> KoefTabRows(int tabKind, const QString &curFolder)
{
    // The values follow the field order, lower levels first: ktDstu2013 reads KIND 300 to 399
    // below the top and 310 to 311 at the top. The lower range is shared, so the root and the top
    // pair tell these tabs apart.
    auto normative = [](const QString &root, int kind) {
        return TKoefTabRows{root, 300, 399, kind, kind + 1};
    };
    switch (tabKind) {
    // The smallest int leaves the range open downwards, so negative KIND values are read too, at
    // both levels.
    case ktUser: return TKoefTabRows{KoeffRootCode, std::numeric_limits<int>::min(), 99, std::numeric_limits<int>::min(), 99};
    case ktIndex: return TKoefTabRows{curFolder.isEmpty() ? KoeffRootCode : curFolder, 200, 299, 200, 299};
    case ktDbn2000: return normative(KoefDbn2000Root, 300);
    case ktDstu2013: return normative(KoefDstu2013Root, 310);
    case ktNormative: return normative(KoefNormativeRoot, 320);
    case ktDstu2013Amended: return normative(KoefDstuAmendedRoot, 330);
    case ktGuidance: return normative(KoefGuidanceRoot, 340);
    default: return std::nullopt;
    }
}
