// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <string>

#include "ui/common/access_keys.h"
#include "ui/common/open_history.h"
#include "ui/common/qt_paths.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

// The access key of a caption ("E&xit": X), or none.
QString AccessKey(const QString& caption) {
  const QKeySequence key = QKeySequence::mnemonic(caption);
  return key.isEmpty() ? QString() : key.toString(QKeySequence::PortableText).section('+', -1);
}

QString KeysOf(const QList<QAction*>& actions) {
  QString keys;
  for (const QAction* action : actions) {
    if (action->isSeparator()) continue;
    const QString key = AccessKey(action->text());
    keys += key.isEmpty() ? QStringLiteral("-") : key;
  }
  return keys;
}

class MenuKeysTest : public WindowFixture {
 protected:
  MenuKeysTest() {
    // The recent batches as many as the menu lists, filled as when it opens.
    ui::OpenHistory history;
    for (int i = 0; i < ui::OpenHistory::kMostBatches + 2; ++i) {
      history.Remember({ui::ToQString(dir_ / ("log" + std::to_string(i) + ".kss"))});
    }
    emit Find<QMenu>(*window_, "RecentMenu")->aboutToShow();
  }
};

struct MenuKeys {
  const char* menu;  // null: the menu bar
  const char* keys;  // each entry's key in order, separators left out
};
void PrintTo(const MenuKeys& c, std::ostream* out) { *out << (c.menu ? c.menu : "MenuBar"); }

class MenuKeysTableTest : public MenuKeysTest, public ::testing::WithParamInterface<MenuKeys> {};

TEST_P(MenuKeysTableTest, EveryEntryHasItsKey) {
  const QList<QAction*> actions =
      GetParam().menu == nullptr ? window_->menuBar()->actions()
                                 : Find<QMenu>(*window_, GetParam().menu)->actions();
  EXPECT_EQ(KeysOf(actions), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuKeysTableTest,
                         ::testing::Values(MenuKeys{nullptr, "FTVI"},
                                           MenuKeys{"FileMenu", "ORSFBLCX"},
                                           MenuKeys{"ExportMenu", "TMA"},
                                           MenuKeys{"ViewMenu", "MF"},
                                           MenuKeys{"RecentMenu", "12345678"},
                                           MenuKeys{"ChartMenu", "PVCTSRUL"},
                                           MenuKeys{"SecondChannelMenu", "BCSXYZM"}),
                         [](const auto& info) {
                           return std::string(info.param.menu ? info.param.menu : "MenuBar");
                         });

// Every menu the window holds, those added later too: each entry has a key no other entry of its
// menu has.
TEST_F(MenuKeysTest, EveryMenuHasOneKeyPerEntry) {
  QList<QPair<QString, QList<QAction*>>> menus = {{"MenuBar", window_->menuBar()->actions()}};
  // Qt's own menus (the menu bar's overflow) hold no entries of the window.
  for (const QMenu* menu : window_->findChildren<QMenu*>()) {
    if (!menu->actions().isEmpty()) menus.append({menu->objectName(), menu->actions()});
  }
  ASSERT_GE(menus.size(), 14);
  for (const auto& [name, actions] : menus) {
    SCOPED_TRACE(name.toStdString());
    for (const QAction* a : actions) SCOPED_TRACE(a->text().toStdString());
    QSet<QString> keys;
    for (const QAction* action : actions) {
      if (action->isSeparator()) continue;
      const QString key = AccessKey(action->text());
      EXPECT_FALSE(key.isEmpty()) << action->text().toStdString();
      EXPECT_FALSE(keys.contains(key)) << action->text().toStdString();
      keys.insert(key);
    }
  }
}

TEST(AccessKeysTest, TakesWordStartsThenAnyFreeLetter) {
  EXPECT_EQ(ui::WithAccessKeys({"Battery Voltage", "Battery Temp", "Bus", "B&C", "BBB"}),
            QStringList({"&Battery Voltage", "Battery &Temp", "B&us", "B&&&C", "BBB"}));
}

}  // namespace
}  // namespace oribi2::testing
