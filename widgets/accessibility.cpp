/*
 * Gives Qt's accessibility layer its own interfaces for widgets that draw their content or that Qt
 * would describe too vaguely. Once the factory is installed, Qt hands it an object and gets an
 * interface chosen by the object's class, or null when there is none here. The tab control's
 * interface makes a further one per drawn tab on demand and keeps the ids until it is destroyed.
 * Tab interfaces store no caption or position: they read both from the control at each call.
 */
#include "widgets/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <vector>

#include "widgets/form.h"
#include "widgets/panel.h"
#include "widgets/statusbar.h"
#include "widgets/tabcontrol.h"

namespace velstora {

namespace {

// One drawn tab of a tab control, as Qt's own tab bar shows its tabs.
class TabAccessible : public QAccessibleInterface {
 public:
  TabAccessible(TTabControl* control, int index) : FControl(control), FIndex(index) {}

  // False once the control is destroyed, since the QPointer then reads null, or once the list has
  // shrunk past this index. The other queries test this before they touch the control.
  bool isValid() const override { return !FControl.isNull() && FIndex < FControl->Tabs().size(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return parent() != nullptr ? parent()->window() : nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(FControl.data());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::PageTab; }
  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Name && isValid() ? FControl->Tabs().at(FIndex) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  // Screen coordinates, as Qt expects here; TabRect answers in the control's own.
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect local = FControl->TabRect(FIndex);
    return {FControl->mapToGlobal(local.topLeft()), local.size()};
  }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.selectable = true;
    state.selected = isValid() && FControl->TabIndex() == FIndex;
    state.invisible = !isValid() || !FControl->isVisible();
    return state;
  }

 private:
  QPointer<TTabControl> FControl;
  int FIndex;
};

// The tabs first, then the page's own controls.
class TabControlAccessible : public QAccessibleWidget {
 public:
  explicit TabControlAccessible(TTabControl* control)
      : QAccessibleWidget(control, QAccessible::PageTabList) {}
  // The tabs are not QObjects, so no object's destruction removes them from Qt's registry;
  // deleting by id frees the interface too.
  ~TabControlAccessible() override {
    for (QAccessible::Id id : FTabs) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return Tabs() + QAccessibleWidget::childCount(); }
  // Indexes run through the tabs, then the child widgets: with 3 tabs, index 4 is widget child 1.
  // Missing tabs are made in order up to the one asked for, so a position in FTabs is also the
  // tab's index. Asking first for index 2 makes 0, 1 and 2.
  QAccessibleInterface* child(int index) const override {
    if (index < 0) return nullptr;
    if (index >= Tabs()) return QAccessibleWidget::child(index - Tabs());
    while (static_cast<int>(FTabs.size()) <= index) {
      auto* tab = new TabAccessible(Control(), static_cast<int>(FTabs.size()));
      FTabs.push_back(QAccessible::registerAccessibleInterface(tab));
    }
    return QAccessible::accessibleInterface(FTabs[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (std::size_t i = 0; i < FTabs.size(); ++i)
      if (QAccessible::accessibleInterface(FTabs[i]) == child) return static_cast<int>(i);
    // The reverse of child(): with 3 tabs, widget child 1 answers 4. The -1 for a stranger must
    // not be shifted, or it would look like a tab.
    const int widget = QAccessibleWidget::indexOfChild(child);
    return widget < 0 ? -1 : widget + Tabs();
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint local = Control()->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < Tabs(); ++i)
      if (Control()->TabRect(i).contains(local)) return child(i);
    return QAccessibleWidget::childAt(x, y);
  }

 private:
  TTabControl* Control() const { return static_cast<TTabControl*>(widget()); }
  int Tabs() const { return static_cast<int>(Control()->Tabs().size()); }
  // Mutable because child() is const yet fills it.
  mutable std::vector<QAccessible::Id> FTabs;
};

class PanelAccessible : public QAccessibleWidget {
 public:
  explicit PanelAccessible(TPanel* panel) : QAccessibleWidget(panel, QAccessible::StaticText) {}
  // A name set on the widget wins over the caption.
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
      return static_cast<TPanel*>(widget())->Caption();
    return QAccessibleWidget::text(kind);
  }
};

class StatusBarAccessible : public QAccessibleWidget {
 public:
  explicit StatusBarAccessible(TStatusBar* bar) : QAccessibleWidget(bar, QAccessible::StatusBar) {}
  QString text(QAccessible::Text kind) const override {
    auto* bar = static_cast<TStatusBar*>(widget());
    if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) return bar->WholeText();
    // The value is the whole text even when a set name replaces it as the name.
    if (kind == QAccessible::Value) return bar->WholeText();
    return QAccessibleWidget::text(kind);
  }
};

// The class name is ignored: qobject_cast also accepts subclasses. A form embedded in another
// widget is not a window and falls through the first test.
QAccessibleInterface* Make(const QString&, QObject* object) {
  // Our windows are plain widgets to Qt, which would call them a client area: a window (a frame
  // to AT-SPI), or a dialog.
  if (auto* form = qobject_cast<TForm*>(object); form != nullptr && form->isWindow())
    return new QAccessibleWidget(
        form, form->BorderStyle() == bsDialog ? QAccessible::Dialog : QAccessible::Window);
  if (auto* control = qobject_cast<TTabControl*>(object)) return new TabControlAccessible(control);
  if (auto* panel = qobject_cast<TPanel*>(object)) return new PanelAccessible(panel);
  if (auto* bar = qobject_cast<TStatusBar*>(object)) return new StatusBarAccessible(bar);
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(&Make);
}

}  // namespace velstora
