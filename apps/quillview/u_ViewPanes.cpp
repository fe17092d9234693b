/*
 * Keeps the current view, the checked menu action and the pane widths in step. A menu choice goes
 * through SetView, which stores the view, raises its tab and sets the widths; a moved handle or a
 * changed tab goes the other way and derives the view from what is on screen. Until the splitter
 * is visible and has a width, SetView and SetListWidth only store their values, and a show or
 * resize event applies them.
 */
#include "u_ViewPanes.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QTabWidget>

#include <algorithm>

namespace {

constexpr int kMinViewWidth = 100;  // the right pane's, when the list's stored width is larger

}  // namespace

TViewPanes::TViewPanes(QWidget* AList, QWidget* AParent) : QSplitter(Qt::Horizontal, AParent) {
  tabViews = new QTabWidget(this);
  tabViews->setObjectName(QStringLiteral("tabViews"));
  tabViews->setTabBarAutoHide(true);
  tabViews->setDocumentMode(true);
  addWidget(AList);
  addWidget(tabViews);
  setCollapsible(0, false);
  setStretchFactor(0, 0);
  setStretchFactor(1, 1);

  mnuView = new QMenu(QStringLiteral("&View"), this);
  mnuView->setObjectName(QStringLiteral("mnuView"));
  FViewActions = new QActionGroup(this);
  for (const TViewKindInfo& view : kViewKinds) {
    QAction* action = mnuView->addAction(QString::fromLatin1(view.Caption));
    action->setObjectName(QStringLiteral("actView_") + QString::fromLatin1(view.Name));
    action->setCheckable(true);
    action->setShortcut(
        QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + static_cast<int>(view.Kind))));
    action->setData(static_cast<int>(view.Kind));
    FViewActions->addAction(action);
  }
  ShowViewChecked();
  connect(FViewActions, &QActionGroup::triggered, this,
          [this](QAction* AAction) { SetView(static_cast<TViewKind>(AAction->data().toInt())); });
  connect(this, &QSplitter::splitterMoved, this, &TViewPanes::OnSplitterMoved);
  connect(tabViews, &QTabWidget::currentChanged, this, &TViewPanes::OnTabChanged);
}

void TViewPanes::AddView(TViewKind AKind, QWidget* AView) {
  // Must precede addTab: the first tab added becomes current at once, and OnTabChanged then looks
  // its view up here if SetView has already chosen one.
  FViewOfTab[AView] = AKind;
  tabViews->addTab(AView, QString::fromLatin1(kViewKinds[AKind].Caption).remove('&'));
}

void TViewPanes::SetView(TViewKind AKind) {
  FView = AKind;
  for (const auto& [tab, kind] : FViewOfTab) {
    if (kind == AKind) tabViews->setCurrentWidget(tab);
  }
  ShowViewChecked();
  ApplySizes();
}

void TViewPanes::SetListWidth(int AWidth) {
  FListWidth = AWidth;
  ApplySizes();
}

void TViewPanes::resizeEvent(QResizeEvent* AEvent) {
  QSplitter::resizeEvent(AEvent);
  if (!FSized) ApplySizes();
}

void TViewPanes::showEvent(QShowEvent* AEvent) {
  QSplitter::showEvent(AEvent);
  if (!FSized) ApplySizes();
}

// Before the splitter is shown its width is not yet the one the window gives it.
void TViewPanes::ApplySizes() {
  const int room = width() - handleWidth();
  if (!isVisible() || room <= 0) return;
  FSized = true;
  if (FView == vkList) {
    setSizes({room, 0});
    return;
  }
  // The stored width is cut for this layout only. With 360 stored and room for 400 the list gets
  // 300 and the view 100; FListWidth stays 360 for a wider window.
  const int list = std::clamp(FListWidth, 0, std::max(0, room - kMinViewWidth));
  setSizes({list, room - list});
}

void TViewPanes::OnSplitterMoved() {
  const QList<int> widths = sizes();
  // Not updated when the right pane is shut, so reopening it from the menu restores the list's
  // last width beside a view.
  if (widths[1] > 0) FListWidth = widths[0];
  FView = widths[1] == 0 ? vkList : TabView();
  ShowViewChecked();
}

void TViewPanes::OnTabChanged() {
  if (FView != vkList) FView = TabView();
  ShowViewChecked();
}

TViewKind TViewPanes::TabView() const {
  const auto tab = FViewOfTab.find(tabViews->currentWidget());
  return tab == FViewOfTab.end() ? vkList : tab->second;
}

void TViewPanes::ShowViewChecked() {
  for (QAction* action : FViewActions->actions()) {
    // setChecked does not emit triggered, so this cannot lead back into SetView.
    action->setChecked(action->data().toInt() == FView);
  }
}
