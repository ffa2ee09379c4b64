// The reference lists built into the migrations, as the database gets them:
// Windows-1251 texts, in the order the migrations write them.

#include "UServiceLists.h"
#include "Win1251.h"

#include <gtest/gtest.h>

namespace {

QStringList AllTexts()
{
    QStringList texts;
    for (const TBookKindName &b : BuiltInBookKindNames())
        texts << b.NameUa;
    for (const TIspolTitle &t : BuiltInIspolTitles())
        texts << t.Code << t.TitleRu << t.TitleUa;
    for (const TCityName &c : BuiltInCityNames())
        texts << c.Ru << c.Ua;
    return texts;
}

TEST(ServiceLists, SizesOrderAndWindows1251Form)
{
    ASSERT_EQ(BuiltInBookKindNames().size(), 13u);
    ASSERT_EQ(BuiltInIspolTitles().size(), 18u);
    ASSERT_EQ(BuiltInCityNames().size(), 34u);
    QList<int> kinds;
    for (const TBookKindName &b : BuiltInBookKindNames())
        kinds << b.TpBook;
    EXPECT_EQ(kinds, (QList<int>{1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 14, 15, 17}));
    // Every text has a Windows-1251 form and reads back as it was stored.
    for (const QString &t : AllTexts())
        EXPECT_EQ(FromWin1251(ToWin1251(t)), t) << t.toStdString();
    // Texts exactly as the program stores them, misspellings included.
    EXPECT_EQ(ToWin1251(BuiltInBookKindNames()[10].NameUa),
              ToWin1251(QStringLiteral("Вартість проектування об`єктів електричних мереж")));
    EXPECT_EQ(BuiltInCityNames()[26].Ua, QStringLiteral("Административні будівлі"));
    EXPECT_EQ(BuiltInCityNames()[29].Ru, QStringLiteral("Дома усадебного типа с хозпостройкам"));
    EXPECT_EQ(BuiltInIspolTitles()[3].TitleUa, QStringLiteral("Головний інженер проєкту"));
    EXPECT_EQ(BuiltInIspolTitles()[17].Code, QStringLiteral("1066116B-BCF7-4585-B84B-39165B731848"));
    // Codes are unique.
    QStringList codes;
    for (const TIspolTitle &t : BuiltInIspolTitles())
        codes << t.Code;
    codes.removeDuplicates();
    EXPECT_EQ(codes.size(), 18);
}

} // namespace
