// SPDX-License-Identifier: GPL-3.0-or-later
// File > "Share Frames…": what the dialog refuses, in words that name the field, and what it
// remembers.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <string>

#include "ui/share/share_dialog.h"
#include "ui/share/share_settings.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

// Settings a server takes: each case spoils one field.
ui::ShareSettings Sound() {
  // Every check accepts this set: two servers, one https and one http on loopback, then call sign,
  // position, NORAD number and an empty CA file, in the order Fill reads them. Each refusal case
  // spoils exactly one of these, so its expected message can only come from that field.
  return {{"https://db.satnogs.org/api/telemetry/", "http://127.0.0.1:8080/frames"},
          "DL1ABC-5",
          "52.52,13.405",
          "99999",
          ""};
}

void Fill(ui::ShareDialog& dialog, const ui::ShareSettings& s) {
  // The servers field takes one URL per line.
  Find<QPlainTextEdit>(dialog, "ServersField")->setPlainText(s.servers.join('\n'));
  Find<QLineEdit>(dialog, "CallSignField")->setText(s.call_sign);
  Find<QLineEdit>(dialog, "PositionField")->setText(s.position);
  Find<QLineEdit>(dialog, "NoradIdField")->setText(s.norad_id);
  Find<QLineEdit>(dialog, "CaFileField")->setText(s.ca_file);
}

class ShareDialogTest : public ::testing::Test {
 protected:
  // Without this, settings remembered by an earlier test would carry over. ui_test_main points the
  // run's settings at a temporary folder.
  ShareDialogTest() { QSettings().clear(); }
  TempDir dir_;
};

// name labels the instance and its printout, spoil changes one field of Sound(), and message is
// the exact text Message() must return.
struct RefusedCase {
  const char* name;
  void (*spoil)(ui::ShareSettings&);
  const char* message;
};
// Without this overload, gtest would print the struct's raw bytes in failure output.
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class ShareDialogRefusesTest : public ShareDialogTest,
                               public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ShareDialogRefusesTest, NamesTheFieldAndTheReasonAndStaysOpen) {
  ui::ShareSettings settings = Sound();
  GetParam().spoil(settings);
  ui::ShareDialog dialog(nullptr);
  Fill(dialog, settings);
  // accept() checks the fields first. On a refusal, result() never reaches Accepted and nothing is
  // stored.
  dialog.accept();
  EXPECT_EQ(dialog.Message(), GetParam().message);
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  // Nothing refused is remembered.
  EXPECT_FALSE(ui::RememberedShareSettings().On());
}

// The name generator turns each case name into the test's suffix, so the names must be unique
// valid identifiers. ServerTwice appends servers[0] again, and its message quotes that URL.
INSTANTIATE_TEST_SUITE_P(
    Fields, ShareDialogRefusesTest,
    ::testing::Values(
        RefusedCase{"ServerWithoutScheme",
                    [](ui::ShareSettings& s) { s.servers[1] = "db.satnogs.org/api"; },
                    "Server needs an http:// or https:// URL"},
        RefusedCase{"ServerTwice", [](ui::ShareSettings& s) { s.servers.append(s.servers[0]); },
                    "Server https://db.satnogs.org/api/telemetry/ is given twice"},
        RefusedCase{"NoCallSign", [](ui::ShareSettings& s) { s.call_sign.clear(); },
                    "Call sign needs a call sign"},
        RefusedCase{"CallSignWithASpace", [](ui::ShareSettings& s) { s.call_sign = "DL1 ABC"; },
                    "Call sign takes letters, digits, '-' and '/' only"},
        RefusedCase{"PositionWithoutLongitude", [](ui::ShareSettings& s) { s.position = "52.52"; },
                    "Position needs LAT,LON in decimal degrees (52.52,13.405)"},
        RefusedCase{"LatitudeBeyondThePole", [](ui::ShareSettings& s) { s.position = "90.5,0"; },
                    "Position: the latitude lies within -90 to 90"},
        RefusedCase{"CatalogueNumberZero", [](ui::ShareSettings& s) { s.norad_id = "0"; },
                    "NORAD catalogue number needs the satellite's catalogue number (a whole "
                    "number from 1)"},
        RefusedCase{"AuthorityNotThere",
                    [](ui::ShareSettings& s) { s.ca_file = "/nonexistent/ca.pem"; },
                    "Certificate authority /nonexistent/ca.pem: no such file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShareDialogTest, RemembersWhatItWasAcceptedWith) {
  ui::ShareSettings settings = Sound();
  // The CA file has to exist, as the AuthorityNotThere case shows, so one is written here.
  WriteFile(dir_ / "ca.pem", std::string("-----BEGIN CERTIFICATE-----\n"));
  settings.ca_file = QString::fromStdString((dir_ / "ca.pem").string());
  {
    ui::ShareDialog dialog(nullptr);
    // Blank lines and spaces around a server, or after the position's comma, are no part of it.
    Fill(dialog, settings);
    // Leading spaces, an empty line and a trailing space are added, yet the accepted settings must
    // equal Sound()'s. So accept() trims each URL and drops blank lines.
    Find<QPlainTextEdit>(dialog, "ServersField")
        ->setPlainText("  " + settings.servers[0] + "\n\n" + settings.servers[1] + " \n");
    Find<QLineEdit>(dialog, "PositionField")->setText("52.52, 13.405");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << dialog.Message().toStdString();
    EXPECT_EQ(dialog.Settings(), settings);
  }
  // This is checked after the dialog is destroyed, so it tests what accept() stored, not the
  // dialog's own copy.
  EXPECT_EQ(ui::RememberedShareSettings(), settings);
  // The next time it opens with them.
  ui::ShareDialog again(nullptr);
  EXPECT_EQ(again.Settings(), settings);
}

TEST_F(ShareDialogTest, WithoutAServerSharingIsOffAndTheRestIsKept) {
  EXPECT_FALSE(ui::RememberedShareSettings().On()) << "off until set";
  ui::ShareSettings settings = Sound();
  // With no servers, sharing is off and the bad position passes unchecked, yet the other fields
  // are still stored, as the call sign shows.
  settings.servers.clear();
  settings.position = "not checked while off";
  ui::ShareDialog dialog(nullptr);
  Fill(dialog, settings);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted) << dialog.Message().toStdString();
  EXPECT_FALSE(ui::RememberedShareSettings().On());
  EXPECT_EQ(ui::RememberedShareSettings().call_sign, "DL1ABC-5");
}

}  // namespace
}  // namespace oribi2::testing
