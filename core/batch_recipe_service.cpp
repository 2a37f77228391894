#include "core/batch_recipe_service.h"

#include <stdexcept>

#include <QSettings>

namespace {

class _no_recipes : public _batch_recipe_service {
public:
    int count_steps(const QString&) const override { throw std::runtime_error("Recipe files are not supported"); }
    void process(const QStringList&, const QString&, const QString&, bool, const vov::configuration::_config_params&,
                 QList<_batch_processor::errorBatchProcessor>&) const override {
        throw std::runtime_error("Recipe files are not supported");
    }
};

const _batch_recipe_service* g_installed = nullptr;

}  // namespace

_batch_recipe_service::~_batch_recipe_service() = default;

QString _batch_recipe_service::default_recipe() const { return QSettings().value("Settings/Recipe").toString(); }

_operation_ui _batch_recipe_service::recipe_operation(QObject*, int, int, const QString&) const {
    throw std::runtime_error("Recipe files are not supported");
}

const _batch_recipe_service& _batch_recipe_service::current() {
    static const _no_recipes standard;
    return g_installed ? *g_installed : standard;
}

void _batch_recipe_service::install(const _batch_recipe_service* service) { g_installed = service; }
