#include "app/Logging.h"

#include <QApplication>

int main(int argc, char **argv)
{
    Logging::install();
    QApplication app(argc, argv);
    return 0;
}
