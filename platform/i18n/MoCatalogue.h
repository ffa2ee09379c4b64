#pragma once
// A compiled GNU message catalogue (.mo, as msgfmt writes it), read by us:
// the original texts and their translations, UTF-8. Entries with a plural
// form are looked up by their singular text and give their first form.

#include <QByteArray>
#include <QHash>
#include <QString>

class TMoCatalogue {
public:
    // Replaces the contents with those of the file's bytes. On a damaged or
    // foreign file the catalogue is left empty and false is returned with
    // the reason in error.
    bool LoadFromBytes(const QByteArray &bytes, QString *error = nullptr);
    bool LoadFromFile(const QString &fileName, QString *error = nullptr);

    // The translation, or nullptr when the catalogue has none.
    const QString *Find(const QString &text) const;
    int Count() const { return static_cast<int>(FItems.size()); }

private:
    QHash<QString, QString> FItems;
};
