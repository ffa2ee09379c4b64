// The one rule for the passwords of program users: what a typed text
// becomes, and which typed texts match what was stored.
#include "TestSupport.h"
#include "UUserPassword.h"

#include <gtest/gtest.h>

namespace {

// Wrong passwords of the right one's length that differ from it only in
// Cyrillic letters (another letter, a Latin look-alike, the letter case):
// a check of the length, of the ASCII bytes alone or of the letters
// without their case lets them in.
const struct {
    const char *Right;
    const char *Wrong;
} SameLengthPairs[] = {
    {"пароль", "парова"},
    {"пароль", "пapoль"}, // Latin a, p, o in place of the Cyrillic ones
    {"Пароль", "пароль"},
    {"пароль", "ПАРОЛЬ"},
    {"кошторис-1", "кошторис-2"},
    {"кошторис-1", "кашторыс-1"},
    {"їжак", "іжак"},
    {"Ґанок", "ґанок"},
    {"Єдність", "єдність"},
    {"ёлка", "Ёлка"},
};

} // namespace

TEST(UserPassword, AWrongPasswordOfTheSameLengthNeverMatches)
{
    for (const auto &c : SameLengthPairs) {
        const QString right = QString::fromUtf8(c.Right);
        const QString wrong = QString::fromUtf8(c.Wrong);
        ASSERT_EQ(right.size(), wrong.size()) << c.Right;
        const QString stored = StoredUserPassword(right);
        EXPECT_TRUE(UserPasswordMatches(right, stored)) << c.Right;
        EXPECT_TRUE(UserPasswordMatches(QLatin1Char(' ') + right + QStringLiteral("  "), stored)) << c.Right;
        EXPECT_FALSE(UserPasswordMatches(wrong, stored)) << c.Right << " / " << c.Wrong;
    }
}

// Blanks are no password: the rule refuses them, whatever blanks they are,
// instead of storing "no password" for them.
TEST(UserPassword, BlanksAreRefusedNeverStoredAsNoPassword)
{
    ScopedLanguage language(QStringLiteral("ru"));
    EXPECT_EQ(UserPasswordRefusal(QString()),
              QStringLiteral("Пароль не может быть пустым. Чтобы пользователь входил без пароля, "
                             "удалите пароль командой \"Удалить пароль\"."));
    EXPECT_THROW(StoredUserPassword(QString()), EUserPasswordRefused);
    const QString blanks[] = {
        QStringLiteral(" "), QStringLiteral("    "), QStringLiteral("\t \t"), QStringLiteral("\r\n"),
        QString(QChar(0x00A0)), QString(QChar(0x3000)) + QLatin1Char(' '),
    };
    for (const QString &typed : blanks) {
        EXPECT_EQ(UserPasswordRefusal(typed),
                  QStringLiteral("Пароль не может состоять из одних пробелов. Чтобы пользователь входил без пароля, "
                                 "удалите пароль командой \"Удалить пароль\"."))
            << typed.size();
        EXPECT_THROW(StoredUserPassword(typed), EUserPasswordRefused) << typed.size();
    }
    for (const char *typed : {"x", " 0 ", "\t.\t"}) {
        EXPECT_TRUE(UserPasswordRefusal(QString::fromUtf8(typed)).isEmpty()) << typed;
        EXPECT_TRUE(UserPasswordMatches(QString::fromUtf8(typed), StoredUserPassword(QString::fromUtf8(typed)))) << typed;
    }
}
