// Conformance: every vector file of the instruction groups built so far must
// pass in full, cycles included (cases with address errors skipped).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "vectors.h"

namespace {


// The vector files of the instruction groups that the core implements: all
// 127 files of the data set.
const char* const files[] = {
    "ABCD.bin", "ADD.b.bin", "ADD.l.bin", "ADD.w.bin", "ADDA.l.bin", "ADDA.w.bin", "ADDX.b.bin",
    "ADDX.l.bin", "ADDX.w.bin", "AND.b.bin", "AND.l.bin", "AND.w.bin", "ANDItoCCR.bin",
    "ANDItoSR.bin", "ASL.b.bin", "ASL.l.bin", "ASL.w.bin", "ASR.b.bin", "ASR.l.bin", "ASR.w.bin",
    "BCHG.bin", "BCLR.bin", "BSET.bin", "BSR.bin", "BTST.bin", "Bcc.bin", "CHK.bin", "CLR.b.bin",
    "CLR.l.bin", "CLR.w.bin", "CMP.b.bin", "CMP.l.bin", "CMP.w.bin", "CMPA.l.bin", "CMPA.w.bin",
    "DBcc.bin", "DIVS.bin", "DIVU.bin", "EOR.b.bin", "EOR.l.bin", "EOR.w.bin", "EORItoCCR.bin",
    "EORItoSR.bin", "EXG.bin", "EXT.l.bin", "EXT.w.bin", "ILLEGAL_LINEA.bin", "ILLEGAL_LINEF.bin",
    "JMP.bin", "JSR.bin", "LEA.bin", "LINK.bin", "LSL.b.bin", "LSL.l.bin", "LSL.w.bin",
    "LSR.b.bin", "LSR.l.bin", "LSR.w.bin", "MOVE.b.bin", "MOVE.l.bin", "MOVE.q.bin",
    "MOVE.w.bin", "MOVEA.l.bin", "MOVEA.w.bin", "MOVEM.l.bin", "MOVEM.w.bin", "MOVEP.l.bin",
    "MOVEP.w.bin", "MOVEfromSR.bin", "MOVEfromUSP.bin", "MOVEtoCCR.bin", "MOVEtoSR.bin",
    "MOVEtoUSP.bin", "MULS.bin", "MULU.bin", "NBCD.bin", "NEG.b.bin", "NEG.l.bin", "NEG.w.bin",
    "NEGX.b.bin", "NEGX.l.bin", "NEGX.w.bin", "NOP.bin", "NOT.b.bin", "NOT.l.bin", "NOT.w.bin",
    "OR.b.bin", "OR.l.bin", "OR.w.bin", "ORItoCCR.bin", "ORItoSR.bin", "PEA.bin", "RESET.bin",
    "ROL.b.bin", "ROL.l.bin", "ROL.w.bin", "ROR.b.bin", "ROR.l.bin", "ROR.w.bin", "ROXL.b.bin",
    "ROXL.l.bin", "ROXL.w.bin", "ROXR.b.bin", "ROXR.l.bin", "ROXR.w.bin", "RTE.bin", "RTR.bin",
    "RTS.bin", "SBCD.bin", "STOP.bin", "SUB.b.bin", "SUB.l.bin", "SUB.w.bin", "SUBA.l.bin",
    "SUBA.w.bin", "SUBX.b.bin", "SUBX.l.bin", "SUBX.w.bin", "SWAP.bin", "Scc.bin", "TAS.bin",
    "TRAP.bin", "TRAPV.bin", "TST.b.bin", "TST.l.bin", "TST.w.bin", "UNLINK.bin",
};

// The parameter is a vector file name, so each file becomes a test of its own that can pass, fail
// or be filtered separately.
class Conformance : public testing::TestWithParam<const char*> {};

TEST_P(Conformance, EveryCasePasses)
{
    // The vectors live outside the test program. With the variable unset or empty each test is
    // skipped rather than failed, so the suite still runs without the data set.
    const char* dir = std::getenv("M68K_VECTORS_DIR");
    if (!dir || !*dir)
        GTEST_SKIP() << "M68K_VECTORS_DIR is not set: the 68000 conformance vectors are not run";
    const std::string name = GetParam();
    const vectors::FileResult r = vectors::run_file(std::string(dir) + "/" + name);
    // ASSERT ends the test here, since the counts of an unloaded file mean nothing.
    ASSERT_TRUE(r.loaded) << name << " could not be read from " << dir;
    // Zero failures alone would also hold for a file in which no case ran, so at least one must
    // pass.
    EXPECT_GT(r.passed, 0);
    EXPECT_EQ(r.failed, 0);
    // Only the first ten messages are printed to keep a broken instruction from flooding the
    // output; the check on r.failed still reports the full count.
    for (size_t i = 0; i < r.failures.size() && i < 10; ++i)
        ADD_FAILURE() << r.failures[i];
}

// Builds the readable suffix of a test name from its file name: "ADD.b.bin" becomes "ADD_b".
std::string test_name(const testing::TestParamInfo<const char*>& info)
{
    std::string s = info.param;
    // Drops the four characters of ".bin", which every entry in files ends with. A new entry must
    // keep that ending or it loses part of its name.
    s = s.substr(0, s.size() - 4);
    // GoogleTest accepts only letters, digits and underscores here and requires unique names, so
    // two files may not differ in punctuation alone. The cast matters because isalnum is undefined
    // for negative char values.
    for (char& ch : s)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return s;
}

// The full names read Vectors/Conformance.EveryCasePasses/ADD_b, which is the form a test filter
// has to match.
INSTANTIATE_TEST_SUITE_P(Vectors, Conformance, testing::ValuesIn(files), test_name);

}  // namespace
