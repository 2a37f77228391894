# Metadata texts never follow the user's locale.
vov_add_env_test(MetaTagsGermanLocale "MetaAdapter*:MetaXml*:HistoryOp*" "LC_ALL=de_DE.UTF-8")
