// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/access_keys.h"

#include <QSet>

namespace oribi2::ui {

// Keys are compared by their upper case and only ASCII letters and digits qualify: "Save" then
// "Select" give "&Save" and "S&elect", because S is taken at both word starts.
QStringList WithAccessKeys(const QStringList& captions) {
  QSet<QChar> taken;
  QStringList marked;
  for (const QString& caption : captions) {
    auto free = [&](qsizetype i) {
      const QChar c = caption[i];
      return c.isLetterOrNumber() && c.unicode() < 0x80 && !taken.contains(c.toUpper());
    };
    qsizetype key = -1;
    for (qsizetype i = 0; i < caption.size() && key < 0; ++i) {
      const bool starts_word = i == 0 || !caption[i - 1].isLetterOrNumber();
      if (starts_word && free(i)) key = i;
    }
    for (qsizetype i = 0; i < caption.size() && key < 0; ++i) {
      if (free(i)) key = i;
    }
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
      if (i == key) shown += QLatin1Char('&');
      shown += caption[i];
      // A literal '&' is doubled so it shows as itself, and, not being a letter or digit, it is
      // never a key.
      if (caption[i] == QLatin1Char('&')) shown += QLatin1Char('&');
    }
    if (key >= 0) taken.insert(caption[key].toUpper());
    marked.append(shown);
  }
  return marked;
}

}  // namespace oribi2::ui
