// A call of a lambda through a variable is refused too: std::move( or a lambda in place says what is called.
inline void later(QObject *o, const std::function<void()> &f) { QMetaObject::invokeMethod(o, f); }
