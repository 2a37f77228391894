#include "task/operation_task.h"

#include "core/document/historic_image.h"
#include "core/document/image_processor.h"

_operation_task::_operation_task() : m_processor(_image_processor::create()) {}

_operation_task::~_operation_task() { release(); }

void _operation_task::set_params(_historic_image* source, const _operation_ui& operation,
                                 bool forHistory) {
    m_source = source;
    m_operation = operation;
    m_forHistory = forHistory;
}

void _operation_task::release() {
    delete m_result;
    m_result = nullptr;
}

void _operation_task::run() {
    release();
    // The processor writes the result only once it is complete: a failure
    // leaves it null.
    runGuarded([&] { m_processor->process_operation(m_source, &m_result, m_operation, m_forHistory); });
}
