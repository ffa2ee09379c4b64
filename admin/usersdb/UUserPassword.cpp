#include "UUserPassword.h"

#include "PasswordHash.h"

namespace {

std::string UserPasswordText(const QString &typed) { return typed.trimmed().toStdString(); }

} // namespace

QString StoredUserPassword(const QString &typed)
{
    const std::string text = UserPasswordText(typed);
    return text.empty() ? QString() : QString::fromStdString(HashPassword(text));
}

bool UserPasswordMatches(const QString &typed, const QString &stored)
{
    return VerifyPassword(UserPasswordText(typed), stored.trimmed().toStdString());
}
