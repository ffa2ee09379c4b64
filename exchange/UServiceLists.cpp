/*
 * Holds three fixed tables that the migrations use to fill in Ukrainian texts. Book kinds are
 * applied to LISTBOOK by number, executor titles to the stored executors list by code, and region
 * or building names to SMR_COSTBUILD by their Russian text. In each row the first column is the
 * key compared with stored data and the Ukrainian text is what gets written. A changed key
 * therefore no longer finds its records, while a changed Ukrainian text alters what the next run
 * stores.
 */
#include "UServiceLists.h"

// The number is the key, not the position: 6, 12, 13 and 16 have no row, so books of those kinds
// keep the NAMEUA they have. One row here can rename many books, as the update takes every
// LISTBOOK record with that TPBOOK.
const std::vector<TBookKindName> &BuiltInBookKindNames()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls copy nothing. C++ makes this first initialization happen once even if
    // several threads arrive together.
    static const std::vector<TBookKindName> list = {
        {1, QStringLiteral("Нове будівництво")},
        {2, QStringLiteral("Капітальний ремонт")},
        {3, QStringLiteral("Вишукувальні роботи")},
        {4, QStringLiteral("Нестандартизоване устаткування")},
        {5, QStringLiteral("Обстеження будівель і споруд")},
        {7, QStringLiteral("Збірник укрупнених кошторисних розцінок на топографо-геодезичні та картографічні роботи")},
        {8, QStringLiteral("Розміри оплати земельно-кадастрових робіт та послуг")},
        {9, QStringLiteral("Нормативи витрат праці для визначення вартості робіт")},
        {10, QStringLiteral("Відомчі збірники")},
        {11, QStringLiteral("Ціни на проектні та вишукувальні роботи по землеустрою та земельного кадастру")},
        {14, QStringLiteral("Вартість проектування об`єктів електричних мереж")},
        {15, QStringLiteral("Прейскурант ПЛ16-1916-90 відпускних цін на технічну документацію по ліфтах")},
        {17, QStringLiteral("Цінник на екологічні роботи")},
    };
    return list;
}

// UpdateIspol looks items up by Code and writes TitleUa only; it does not read TitleRu. An item
// with code BCF4870A-BEB5-4833-8841-19EC2ECE8D9A, for example, gets "Головний інженер" whatever
// Ukrainian title it had. The comparison minds letter case, so the codes have to stay in capitals
// as stored.
const std::vector<TIspolTitle> &BuiltInIspolTitles()
{
    // Codes must stay unique: the search stops at the first match, and a second row with the same
    // code would not be reached. A row with equal texts in both languages, such as "Директор",
    // still has a use, as it puts back a title that was changed.
    static const std::vector<TIspolTitle> list = {
        {QStringLiteral("E25B9726-653F-42A1-A179-8A29D2BF8C8A"), QStringLiteral("Директор"), QStringLiteral("Директор")},
        {QStringLiteral("BCF4870A-BEB5-4833-8841-19EC2ECE8D9A"), QStringLiteral("Главный инженер"),
         QStringLiteral("Головний інженер")},
        {QStringLiteral("8672795D-0110-44F4-B8C2-08879AF36BCC"), QStringLiteral("Заместитель директора"),
         QStringLiteral("Заступник директора")},
        {QStringLiteral("3AE75FEE-000B-46E5-A118-93A85C12AA6C"), QStringLiteral("Главный инженер проекта"),
         QStringLiteral("Головний інженер проєкту")},
        {QStringLiteral("BA924A0F-7D4D-468B-B09B-4D33F26DB12E"), QStringLiteral("Главный архитектор проекта"),
         QStringLiteral("Головний архітектор проєкту")},
        {QStringLiteral("D4483CBA-E361-4225-B6D6-2F9A4A34245B"), QStringLiteral("Начальник отдела"),
         QStringLiteral("Начальник відділу")},
        {QStringLiteral("015170AE-328A-4F1A-9F36-72285EF96895"), QStringLiteral("Начальник сектора"),
         QStringLiteral("Начальник сектору")},
        {QStringLiteral("28F74135-9885-4BA7-859B-761F39EF696E"), QStringLiteral("Главный специалист"),
         QStringLiteral("Головний спеціаліст")},
        {QStringLiteral("39CEB797-1D29-4126-A3B2-C91405DF5474"), QStringLiteral("Главный архитектор"),
         QStringLiteral("Головний архітектор")},
        {QStringLiteral("5F0D3AE7-4096-4056-B962-0FCDDFFDB0E6"), QStringLiteral("Главный конструктор"),
         QStringLiteral("Головний конструктор")},
        {QStringLiteral("B529C733-8B6D-458E-AFA0-032F8985E45B"), QStringLiteral("Заведующий группы"),
         QStringLiteral("Завідувач групи")},
        {QStringLiteral("0EF6D0F9-B390-4FA4-A710-4FD39D6FEA52"), QStringLiteral("Ведущий инженер"),
         QStringLiteral("Провідний інженер")},
        {QStringLiteral("9166198A-3C41-45F5-B288-94083419688E"), QStringLiteral("Ведущий архитектор"),
         QStringLiteral("Провідний архітектор")},
        {QStringLiteral("7B7D9D0E-7581-4C56-B60F-5FF27E1C0B04"), QStringLiteral("Инженер 1 категории"),
         QStringLiteral("Інженер 1 категорії")},
        {QStringLiteral("50E55731-140A-4459-8028-ED39C357A0B4"), QStringLiteral("Инженер 2 категории"),
         QStringLiteral("Інженер 2 категорії")},
        {QStringLiteral("C23F027C-37FE-460A-ADF8-B9AF8ACB8F9B"), QStringLiteral("Инженер 3 категории"),
         QStringLiteral("Інженер 3 категорії")},
        {QStringLiteral("D0A20909-7CC8-4B20-BDF3-F7A75FE1E33B"), QStringLiteral("Инженер"), QStringLiteral("Інженер")},
        {QStringLiteral("1066116B-BCF7-4585-B84B-39165B731848"), QStringLiteral("Техник"), QStringLiteral("Технік")},
    };
    return list;
}

// The Russian text must equal the whole stored CITY once its outer blanks are trimmed. "г.Киев" is
// found and gives "м.Київ", but "г. Киев" with a blank inside is one character longer and finds
// nothing, so that row's CITY_UA stays empty.
const std::vector<TCityName> &BuiltInCityNames()
{
    // The Russian spellings are lookup keys, so even an odd one such as "Дома усадебного типа с
    // хозпостройкам" has to stay letter for letter. No key occurs twice, so the order of the rows
    // does not change which translation is found.
    static const std::vector<TCityName> list = {
        {QStringLiteral("Украина"), QStringLiteral("Україна")},
        {QStringLiteral("Винницкая"), QStringLiteral("Вінницька")},
        {QStringLiteral("Волынская"), QStringLiteral("Волинська")},
        {QStringLiteral("Днепропетровская"), QStringLiteral("Дніпропетровська")},
        {QStringLiteral("Донецкая"), QStringLiteral("Донецька")},
        {QStringLiteral("Житомирская"), QStringLiteral("Житомирська")},
        {QStringLiteral("Закарпатская"), QStringLiteral("Закарпатська")},
        {QStringLiteral("Запорожская"), QStringLiteral("Запорізька")},
        {QStringLiteral("Ивано-Франковская"), QStringLiteral("Івано-Франківська")},
        {QStringLiteral("Киевская"), QStringLiteral("Київська")},
        {QStringLiteral("Кировоградская"), QStringLiteral("Кіровоградська")},
        {QStringLiteral("Луганская"), QStringLiteral("Луганська")},
        {QStringLiteral("Львовская"), QStringLiteral("Львівська")},
        {QStringLiteral("Николаевская"), QStringLiteral("Миколаївська")},
        {QStringLiteral("Одесская"), QStringLiteral("Одеська")},
        {QStringLiteral("Полтавская"), QStringLiteral("Полтавська")},
        {QStringLiteral("Ровенская"), QStringLiteral("Рівненська")},
        {QStringLiteral("Сумская"), QStringLiteral("Сумська")},
        {QStringLiteral("Тернопольская"), QStringLiteral("Тернопільська")},
        {QStringLiteral("Харьковская"), QStringLiteral("Харківська")},
        {QStringLiteral("Херсонская"), QStringLiteral("Херсонська")},
        {QStringLiteral("Хмельницкая"), QStringLiteral("Хмельницька")},
        {QStringLiteral("Черкасская"), QStringLiteral("Черкаська")},
        {QStringLiteral("Черновицкая"), QStringLiteral("Чернівецька")},
        {QStringLiteral("Черниговская"), QStringLiteral("Чернігівська")},
        {QStringLiteral("г.Киев"), QStringLiteral("м.Київ")},
        {QStringLiteral("Административные здания"), QStringLiteral("Административні будівлі")},
        {QStringLiteral("Больницы"), QStringLiteral("Лікарні")},
        {QStringLiteral("Детские учреждения"), QStringLiteral("Дитячі установи")},
        {QStringLiteral("Дома усадебного типа с хозпостройкам"), QStringLiteral("Будинки садибного типу з госпбудівлями")},
        {QStringLiteral("Общеобразовательные школы"), QStringLiteral("Загальноосвітні школи")},
        {QStringLiteral("Поликлиники"), QStringLiteral("Поліклініки")},
        {QStringLiteral("Республика Крым"), QStringLiteral("Республіка Крим")},
        {QStringLiteral("г.Севастополь"), QStringLiteral("м.Севастополь")},
    };
    return list;
}
