// The benchmark note written as PDF, against LibreOffice's conversion of the same RTF.
#include "benchexport.h"

int main(int argc, char **argv) {
    return RunExportBench(argc, argv, "export-pdf", ExportKind::Pdf, 0.3);
}
