// The find bar's widgets: a label, the field and the count on one line, the
// list of rows under them while there is something to find. Drawn in the
// window's own flat style: a sunken field, a sunken list of plain rows.
#include "FindBar.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ControlWidgets.h"
#include "Forms.h"
#include "Images.h"
#include "QuietTimer.h"
#include "QtText.h"

namespace {
// The rows the list shows before it scrolls, and their pictures' size: the
// icons' own pictures made smaller, so that the page stays in sight under
// the bar in the window's designed size.
constexpr int kVisibleRows = 5;
constexpr int kPicture = 16;
}  // namespace

class FindBarWidget : public QWidget {
 public:
  explicit FindBarWidget(TFindBar* bar) : bar_(bar) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(3, 3, 3, 3);
    column->setSpacing(2);
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    auto* label = new QLabel(QStringLiteral("検索(&S):"), this);
    field = new QLineEdit(this);
    field->setAccessibleName(QStringLiteral("検索"));
    field->setFrame(true);
    label->setBuddy(field);
    count = new QLabel(this);
    count->setMinimumWidth(80);
    line->addWidget(label);
    line->addWidget(field, 1);
    line->addWidget(count);
    column->addLayout(line);
    list = new QListWidget(this);
    list->setAccessibleName(QStringLiteral("検索結果"));
    list->setIconSize(QSize(kPicture, kPicture));
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFrameShape(QFrame::StyledPanel);
    list->setFrameShadow(QFrame::Sunken);
    list->hide();
    column->addWidget(list);

    // Every change of the text, typed, pasted or from an input method; the
    // program's own SetText has stored its text first.
    QObject::connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
      if (bar_ && ss(text) != bar_->Text()) TextEdited(ss(text));
    });
    QObject::connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
      if (bar_ && !filling_) Chose(row);
    });
    QObject::connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
      if (bar_ && !filling_) ShowPicturesInView();
    });
    QObject::connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { Chosen(item); });
    QObject::connect(list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { Chosen(item); });
    field->installEventFilter(this);
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    quiet::WhenHandlerEnds(this, [this] {
      if (!bar_ || raising_ || pending_ || !isVisibleTo(parentWidget())) return;
      pending_ = true;
      QMetaObject::invokeMethod(this, [this] {
        pending_ = false;
        if (bar_ && bar_->Visible()) Raise(bar_->OnAfterCommand);
      }, Qt::QueuedConnection);
    });
  }
  ~FindBarWidget() override { quiet::WhenHandlerEnds(this, nullptr); }

  void Detach() { bar_ = nullptr; }

  void Fill(const std::vector<TFindRow>& rows, int total, int current) {
    filling_ = true;
    list->clear();
    // A row without its picture keeps the place of one: the rows are all
    // of one height, that of the first, and the list is five of them tall.
    QPixmap none(kPicture, kPicture);
    none.fill(Qt::transparent);
    for (const TFindRow& row : rows) {
      QPixmap picture = none;
      if (row.Picture) picture = QPixmap::fromImage(row.Picture->image);
      auto* item = new QListWidgetItem(QIcon(picture), qs(row.Name + "　［" + row.Page + "］　" + row.Path), list);
      item->setData(Qt::AccessibleTextRole, qs(row.Name + "、" + row.Page + "、" + row.Path));
      item->setToolTip(qs(row.Path));
    }
    list->setCurrentRow(current);
    filling_ = false;
    const bool query = !field->text().isEmpty();
    count->setText(query ? QStringLiteral("%1 件").arg(total) : QString());
    list->setAccessibleDescription(count->text());
    if (list->isVisibleTo(this) != query) {
      list->setVisible(query);
      updateGeometry();
      if (bar_ && bar_->Parent()) bar_->Parent()->AlignControls();
    }
    // Now for the rows the list shows already, and again once it has laid
    // them out in its final size.
    ShowPicturesInView();
    QMetaObject::invokeMethod(this, [this] { ShowPicturesInView(); }, Qt::QueuedConnection);
  }

  QSize sizeHint() const override {
    const int rowHeight = list->count() > 0 ? list->sizeHintForRow(0) : std::max(kPicture + 4, fontMetrics().height() + 4);
    int h = field->sizeHint().height() + 6;
    if (list->isVisibleTo(this)) h += 2 + rowHeight * kVisibleRows + 2 * list->frameWidth();
    return QSize(200, h);
  }

  QLineEdit* field;
  QLabel* count;
  QListWidget* list;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!bar_) return false;
    if (watched == list->viewport()) {
      if (event->type() == QEvent::Resize) ShowPicturesInView();
      return false;
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
      const bool in = event->type() == QEvent::FocusIn;
      QWidget* now = QApplication::focusWidget();
      // Between the field and the list the keyboard stays in the bar.
      if (!in && now && (now == field || now == list)) return false;
      if (in == inside_) return false;
      inside_ = in;
      Raise(in ? bar_->OnEnter : bar_->OnExit);
      return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Escape || (key->key() == Qt::Key_F && mods == Qt::ControlModifier)) {
      Raise(bar_->OnCloseKey);
      return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      Raise(mods & Qt::AltModifier ? bar_->OnGoToRow : bar_->OnOpenRow);
      return true;
    }
    if (watched == field && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && list->count() > 0) {
      const int step = key->key() == Qt::Key_Up ? -1 : 1;
      const int row = std::clamp(list->currentRow() + step, 0, list->count() - 1);
      bar_->SetItemIndex(row);
      return true;
    }
    return false;
  }

 public:
  void Raise(TNotifyEvent& handler);
  // What the user did, told to the bar (defined with TFindBar::Impl).
  void TextEdited(const std::string& text);
  void Chose(int row);
  // Asks for the pictures of the rows in view that wait for theirs.
  void ShowPicturesInView();

 private:
  // A click is a choice, and so is an activation (a double click, or a
  // single one where the desktop opens on one click): the first of them
  // opens the row and closes the bar, the rest find it closed.
  void Chosen(QListWidgetItem* item) {
    if (!bar_ || !item || !bar_->Visible()) return;
    bar_->SetItemIndex(list->row(item));
    Raise(bar_->OnOpenRow);
  }

  TFindBar* bar_;
  bool filling_ = false;
  bool inside_ = false;
  bool raising_ = false;
  bool pending_ = false;
};

// The bar's own handlers refresh what it lists themselves.
void FindBarWidget::Raise(TNotifyEvent& handler) {
  if (!handler) return;
  const bool outer = !raising_;
  raising_ = true;
  Application->Guard([&] { handler(bar_); });
  if (outer) raising_ = false;
}

// The widget belongs to the widget tree and may go first, with its window:
// the bar keeps a guarded pointer and stops talking to it then.
struct TFindBar::Impl {
  QPointer<FindBarWidget> widget;
  static std::vector<TFindRow>& Rows(TFindBar* bar) { return bar->rows_; }
  static void TextEdited(TFindBar* bar, const std::string& text) { bar->text_ = text; }
  static void Chose(TFindBar* bar, int row) { bar->itemIndex_ = row; }
};

void FindBarWidget::TextEdited(const std::string& text) {
  TFindBar::Impl::TextEdited(bar_, text);
  Raise(bar_->OnChange);
}

void FindBarWidget::Chose(int row) { TFindBar::Impl::Chose(bar_, row); }

// The rows in view: from the one at the top to the one at the bottom, or to
// the last where the rows end above the bottom; before the list has laid out
// its rows, as many as it shows from its top.
void FindBarWidget::ShowPicturesInView() {
  if (!bar_ || !bar_->OnRowPicture || list->count() == 0 || !list->isVisibleTo(this)) return;
  const QRect view = list->viewport()->rect();
  const QModelIndex top = list->indexAt(view.topLeft() + QPoint(1, 1));
  const QModelIndex bottom = list->indexAt(QPoint(view.left() + 1, view.bottom() - 1));
  const int first = top.isValid() ? top.row() : 0;
  const int last = std::min(list->count() - 1, bottom.isValid() ? bottom.row()
                                               : top.isValid() ? list->count() - 1
                                                               : first + kVisibleRows - 1);
  std::vector<TFindRow>& rows = TFindBar::Impl::Rows(bar_);
  for (int r = first; r <= last && r < static_cast<int>(rows.size()); ++r) {
    TFindRow& row = rows[static_cast<size_t>(r)];
    if (!row.PictureLater) continue;
    row.PictureLater = false;
    TImage picture;
    const bool outer = !raising_;
    raising_ = true;
    Application->Guard([&] { bar_->OnRowPicture(bar_, r, picture); });
    if (outer) raising_ = false;
    if (!bar_ || r >= static_cast<int>(rows.size()) || r >= list->count()) return;
    rows[static_cast<size_t>(r)].Picture = picture;
    if (picture) list->item(r)->setIcon(QIcon(QPixmap::fromImage(picture->image)));
  }
}

TFindBar::TFindBar(TComponent* owner) : TWinControl(owner), impl_(std::make_unique<Impl>()) {
  align_ = alTop;
  impl_->widget = new FindBarWidget(this);
  ControlWidgets::Attach(this, impl_->widget);
}

TFindBar::~TFindBar() {
  if (impl_->widget) impl_->widget->Detach();
}

void TFindBar::SetText(const std::string& text) {
  text_ = text;
  if (impl_->widget && ss(impl_->widget->field->text()) != text) impl_->widget->field->setText(qs(text));
}

void TFindBar::SetRows(std::vector<TFindRow> rows, int total) {
  rows_ = std::move(rows);
  total_ = total;
  itemIndex_ = rows_.empty() ? -1 : 0;
  if (impl_->widget) impl_->widget->Fill(rows_, total_, itemIndex_);
}

void TFindBar::SetItemIndex(int index) {
  if (index < -1 || index >= static_cast<int>(rows_.size())) index = -1;
  itemIndex_ = index;
  if (!impl_->widget) return;
  impl_->widget->list->setCurrentRow(index);
  if (index >= 0) impl_->widget->list->scrollToItem(impl_->widget->list->item(index));
}

void TFindBar::FocusField() {
  if (!impl_->widget) return;
  impl_->widget->field->setFocus(Qt::ShortcutFocusReason);
  impl_->widget->field->selectAll();
}

bool TFindBar::HasKeyboard() const {
  if (!impl_->widget) return false;
  QWidget* focus = impl_->widget->window()->focusWidget();
  return focus && (focus == impl_->widget->field || focus == impl_->widget->list);
}

