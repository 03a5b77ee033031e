// The benchmark note written as OpenDocument text, against LibreOffice's conversion of the
// same RTF.
#include "benchexport.h"

int main(int argc, char **argv) {
    return RunExportBench(argc, argv, "export-odt", ExportKind::Odt, 0.2);
}
