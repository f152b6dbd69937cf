#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <qdrawutil.h>

#include <algorithm>

#include "ControlWidgets.h"
#include "Accessibility.h"
#include "ComCtrls.h"
#include "QtText.h"
#include "StatusBarWidget.h"

namespace {
// Text keeps this far from a panel's frame.
constexpr int kTextMargin = 3;
// The frames of neighbouring panels stand this far apart.
constexpr int kPanelGap = 2;
// The frames keep this far from the bar's top edge.
constexpr int kTopMargin = 2;
}  // namespace

void TStatusPanel::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  owner_->PanelTextChanged(this);
}

void TStatusPanel::SetWidth(int width) {
  width_ = std::max(0, width);
  owner_->Changed();
}

void TStatusPanel::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  owner_->Changed();
}

// The widget belongs to the widget tree and may go first, with its window:
// the bar keeps a guarded pointer and stops talking to it then.
struct TStatusBar::Impl {
  QPointer<StatusBarWidget> widget;
};

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner), impl_(std::make_unique<Impl>()) {
  // A status bar sits at the bottom of its form unless told otherwise.
  align_ = alBottom;
  impl_->widget = new StatusBarWidget(this);
  ControlWidgets::Attach(this, impl_->widget);
}

TStatusBar::~TStatusBar() {
  if (impl_->widget) impl_->widget->Detach();
}

TStatusPanel* TStatusBar::AddPanel() {
  panels_.push_back(std::unique_ptr<TStatusPanel>(new TStatusPanel(this)));
  Changed();
  return panels_.back().get();
}

void TStatusBar::Changed() {
  if (impl_->widget) impl_->widget->update();
}

void TStatusBar::PanelTextChanged(const TStatusPanel* panel) {
  Changed();
  if (!impl_->widget) return;
  for (int i = 0; i < PanelCount(); ++i)
    if (Panel(i) == panel) impl_->widget->PanelTextChanged(i);
}

StatusBarWidget::StatusBarWidget(TStatusBar* bar) : bar_(bar) {
  accessibility::Install();
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void StatusBarWidget::PanelTextChanged(int i) { accessibility::PanelTextChanged(this, i); }

QSize StatusBarWidget::sizeHint() const {
  return QSize(200, std::max(19, fontMetrics().height() + 6));
}

QSize StatusBarWidget::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

QRect StatusBarWidget::PanelRect(int i) const {
  if (!bar_ || i < 0 || i >= bar_->PanelCount()) return QRect();
  int left = 0;
  for (int k = 0; k < i; ++k) left += bar_->Panel(k)->Width();
  bool last = i == bar_->PanelCount() - 1;
  int width = last ? std::max(0, this->width() - left) : bar_->Panel(i)->Width();
  return QRect(left, 0, width, height());
}

void StatusBarWidget::paintEvent(QPaintEvent*) {
  if (!bar_) return;
  QPainter p(this);
  p.setPen(palette().color(QPalette::WindowText));
  for (int i = 0; i < bar_->PanelCount(); ++i) {
    QRect r = PanelRect(i);
    if (r.left() >= width()) break;
    QRect frame = r.adjusted(0, kTopMargin, i + 1 < bar_->PanelCount() ? -kPanelGap : 0, 0);
    if (frame.width() <= 0) continue;
    qDrawShadePanel(&p, frame, palette(), true, 1);
    const TStatusPanel* panel = bar_->Panel(i);
    QRect text = frame.adjusted(kTextMargin, 1, -kTextMargin, -1);
    int align = Qt::AlignVCenter | Qt::TextSingleLine;
    switch (panel->Alignment()) {
      case taRightJustify: align |= Qt::AlignRight; break;
      case taCenter: align |= Qt::AlignHCenter; break;
      default: align |= Qt::AlignLeft; break;
    }
    QString shown = fontMetrics().elidedText(qs(panel->Text()), Qt::ElideRight, text.width());
    p.drawText(text, align, shown);
  }
}
