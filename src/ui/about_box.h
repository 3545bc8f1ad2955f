#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;

namespace oribi2::ui {

inline constexpr const char* kHomepage = "oribi2.example.org";
inline constexpr const char* kEmail = "oribi2@example.org";

// The about box: modeless, fixed size, deleted when closed so that the next "Info" loads it anew.
class Info : public QDialog {
  Q_OBJECT

 public:
  explicit Info(QWidget* parent = nullptr);

  QLabel* Label1() const { return label1_; }
  QLabel* Label2() const { return label2_; }
  QLabel* Label4() const { return label4_; }
  QLabel* Label5() const { return label5_; }
  QLabel* Label6() const { return label6_; }
  QLabel* Label7() const { return label7_; }
  QLabel* Image1() const { return image1_; }
  QGroupBox* Frame1() const { return frame1_; }

 private:
  QLabel* label1_;
  QLabel* label2_;
  QLabel* label4_;
  QLabel* label5_;
  QLabel* label6_;
  QLabel* label7_;
  QLabel* image1_;
  QGroupBox* frame1_;
};

}  // namespace oribi2::ui
