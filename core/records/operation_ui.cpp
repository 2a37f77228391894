/*
 * Implements the operation record. Constructors take the type and zero, one or many steps, the
 * getters return copies, and setRecipe fills the description from get_name.
 */
#include "core/records/operation_ui.h"

#include <QCoreApplication>

_operation_ui::_operation_ui(e_operation_type type) : m_type(type) {}

_operation_ui::_operation_ui(const QList<_operation_lib>& steps, e_operation_type type)
    : m_steps(steps), m_type(type) {}

_operation_ui::_operation_ui(const _operation_lib& step, e_operation_type type)
    : m_steps{step}, m_type(type) {}

_operation_ui::~_operation_ui() = default;

_operation_ui::e_operation_type _operation_ui::get_type() const { return m_type; }

QString _operation_ui::get_description() const { return m_description; }

QString _operation_ui::getRecipe() const { return m_recipe; }

QList<_operation_lib> _operation_ui::get_operation_list() const { return m_steps; }

void _operation_ui::set_operation_list(const QList<_operation_lib>& steps) { m_steps = steps; }

QString _operation_ui::get_name() const {
    // A temporary table is built on every call, which means thirty map inserts just to read one
    // name.
    const QString english = vov::ui::common_types::_operation_type().name(m_type);
    if (english.isEmpty()) return {};
    // toLatin1 turns the stored name back into the exact source text that translate needs as its
    // key. When no translation matches, translate returns that English text.
    return QCoreApplication::translate("MainWindow", english.toLatin1().constData());
}

void _operation_ui::setRecipe(const QString& text) {
    m_recipe = text;
    // The description is computed only here, so it follows whatever translation is active when
    // setRecipe runs.
    m_description = get_name();
}
