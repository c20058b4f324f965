"""The engine's foundation seen from outside: start-up, the command loop and
its tokens, "uci", "isready", "position", "d", "do", "perft", "pf", and every
fatal input message with its exit status."""
import re

from engine import check, check_eq, finish, info_depths, run
from positions import EN_PASSANT_FEN, KIWI_FEN, START_FEN

UCI_TEXT = (
    "id name talvik v4.0\n"
    "id author Kelvaro\n"
    "\n"
    "option name Move Overhead type spin default 0 min 0 max 50000\n"
    "option name Hash type spin default 128 min 1 max 32766\n"
    "option name Ponder type check default false\n"
    "option name OwnBook type check default false\n"
    "option name Contempt type spin default 0 min -250 max 250\n"
    "uciok\n"
)

START_DIAGRAM = (
    "  -----------------\n"
    "8| r n b q k b n r |\n"
    "7| p p p p p p p p |\n"
    "6|   +   +   +   + |\n"
    "5| +   +   +   +   |\n"
    "4|   +   +   +   + |\n"
    "3| +   +   +   +   |\n"
    "2| P P P P P P P P |\n"
    "1| R N B Q K B N R |\n"
    "  -----------------\n"
    "   A B C D E F G H\n"
    "\n"
    "hash: 15793853166376870906\n"
    "fen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0\n"
)

# After e2e4 d7d5 e4e5 f7f5: the en-passant square f6 is shown and hashed.
# The hash is the Zobrist hash of this position computed independently.
EN_PASSANT_DIAGRAM = (
    "  -----------------\n"
    "8| r n b q k b n r |\n"
    "7| p p p   p   p p |\n"
    "6|   +   +   +   + |\n"
    "5| +   + p P p +   |\n"
    "4|   +   +   +   + |\n"
    "3| +   +   +   +   |\n"
    "2| P P P P   P P P |\n"
    "1| R N B Q K B N R |\n"
    "  -----------------\n"
    "   A B C D E F G H\n"
    "\n"
    "hash: 11790822348309701952\n"
    "en passant: f6\n"
    "fen: rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0\n"
)

E2E4_DIAGRAM = (
    "  -----------------\n"
    "8| r n b q k b n r |\n"
    "7| p p p p p p p p |\n"
    "6|   +   +   +   + |\n"
    "5| +   +   +   +   |\n"
    "4|   +   + P +   + |\n"
    "3| +   +   +   +   |\n"
    "2| P P P P   P P P |\n"
    "1| R N B Q K B N R |\n"
    "  -----------------\n"
    "   A B C D E F G H\n"
    "\n"
    "hash: 17555992054444477564\n"
    "fen: rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0\n"
)

START_MOVES = (
    "a2a4 b2b4 c2c4 d2d4 e2e4 f2f4 g2g4 h2h4 a2a3 b2b3 c2c3 d2d3 " "e2e3 f2f3 g2g3 h2h3 b1a3 b1c3 g1f3 g1h3"
).split()

TIMING = re.compile(r"^total = \d+( \(time = \d+\.\d{3}s mps = \d+\))?$")

HEAD, _ = run([], args=("-v",))
USAGE = (
    "usage: talvik                          reads UCI commands on standard input\n"
    "       talvik -v                       prints the lines above and exits\n"
    "       talvik --epd ms rounds file...  scores the engine on EPD files, ms per position\n"
    "       talvik -h | --help              prints this text and exits\n"
    "The commands, options and answers are described in the manual page talvik(6).\n"
)


def body(lines=None, raw=None, args=()):
    """Output after the start-up lines, and the exit status."""
    out, code = run(lines or [], args=args, raw=raw)
    if not out.startswith(HEAD):
        check("start-up lines", False, repr(out[:300]))
        return out, code
    return out[len(HEAD) :], code


def untimed(text):
    """The output with the time part of perft's total line cut off."""
    lines = text.split("\n")
    for i, line in enumerate(lines):
        if line.startswith("total = "):
            check("total line form", TIMING.match(line), repr(line))
            lines[i] = re.sub(r" \(time = .*\)$", "", line)
    return "\n".join(lines)


def fen_after(lines):
    out, code = body(lines + ["d"])
    check("exit status after " + repr(lines), code == 0, str(code))
    found = [l[5:] for l in out.split("\n") if l.startswith("fen: ")]
    return found[-1] if found else out


def test_startup():
    lines = HEAD.split("\n")
    check_eq("start-up line count", len(lines), 6)
    check("three lines of art", all(l.strip() for l in lines[:3]), repr(lines[:3]))
    check_eq("empty line after the art", lines[3], "")
    check_eq("name line", lines[4], "Talvik chess engine by Kelvaro (v4.0)")
    check_eq("ends with the line end", lines[5], "")
    # "-v" ends at once, whatever follows; it reads no input.
    for args in (("-v",), ("-v", "extra")):
        out, code = run(["uci", "d"], args=args)
        check_eq("-v output " + repr(args), out, HEAD)
        check_eq("-v status " + repr(args), code, 0)
    # "--help" and "-h" print the usage after the start-up lines and end; they read no input.
    for args in (("--help",), ("-h",), ("-h", "--epd")):
        out, code = run(["uci", "d"], args=args)
        check_eq("usage " + repr(args), out, HEAD + USAGE)
        check_eq("usage status " + repr(args), code, 0)
    # Other arguments change nothing; "-v" and "--help" count only as the first.
    for args in (("--foo",), ("x", "-v"), ("x", "--help"), ("-help",), ("--HELP",), ("-H",)):
        check_eq("ignored arguments " + repr(args), body(["isready"], args=args), ("readyok\n", 0))
    # The start position is set before any input.
    check_eq("d at start", body(["d"]), (START_DIAGRAM, 0))
    # End of input ends the loop normally; so does "quit", and nothing after it runs.
    check_eq("end of input", body([]), ("", 0))
    check_eq("quit", body(["quit", "isready"]), ("", 0))
    check_eq("quit with arguments", body(["quit now", "isready"]), ("", 0))


def test_tokens():
    cases = [
        (b"uci\r\n", UCI_TEXT),
        (b"uci   \n", UCI_TEXT),
        (b"foo bar uci\n", UCI_TEXT),
        (b"uci", UCI_TEXT),  # last line without a line end
        (b"isready\x0b\x0c\t\r\n", "readyok\n"),
        (b"  isready   uci\n", "readyok\n"),  # the first command word wins
        (b"\tuci\n", ""),
        (b"UCI\n", ""),
        (b"foo\n", ""),
        (b"\n\n   \n \r\n\t\n", ""),
    ]
    for raw, want in cases:
        check_eq("tokens " + repr(raw), body(raw=raw), (want, 0))

    # White space after the last word's space is padding, not an argument:
    # each padded line does what its plain form does.
    for pad in (b" \r\n", b" \t\r\n", b" \t\n", b" \x0b\x0c\n"):
        for line, then in (
            (b"position startpos moves e2e4", b"d\n"),
            (b"setoption name Hash value 2", b"tt status\n"),
            (b"setoption name Move Overhead value 50001", b"isready\n"),
        ):
            check_eq("padded " + repr(line + pad), body(raw=line + pad + then), body(raw=line + b"\n" + then))
        # Searches keep their kind: a depth search its depth, a fixed-time
        # search its time (not a clock search without a clock, depth 3).
        out, code = body(raw=b"go depth 1" + pad + b"do\n")
        check_eq("padded go depth 1: depths", (info_depths(out.splitlines()), code), ([1], 0))
        out, code = body(raw=b"go movetime 1500" + pad + b"do\n")
        check("padded go movetime 1500: deeper than depth 3", max(info_depths(out.splitlines()) or [0]) > 3, out)


def test_uci_and_isready():
    out, code = body(["uci"])
    check_eq("uci", (out, code), (UCI_TEXT, 0))
    check_eq("uci line count", len(out.split("\n")) - 1, 9)
    check_eq("uci arguments ignored", body(["uci x y"]), (UCI_TEXT, 0))
    check_eq("isready", body(["isready", "isready now"]), ("readyok\nreadyok\n", 0))


def test_diagrams():
    check_eq("d with en passant", body(["position startpos moves e2e4 d7d5 e4e5 f7f5", "d"]), (EN_PASSANT_DIAGRAM, 0))
    check_eq("do e2e4 then d", body(["do e2e4", "d"]), (E2E4_DIAGRAM, 0))
    # The same position reached by FEN prints the same hash.
    check_eq("d after fen", body(["position fen " + EN_PASSANT_FEN, "d"]), (EN_PASSANT_DIAGRAM, 0))


def test_perft():
    one = "".join(m + " = 1\n" for m in START_MOVES) + "total = 20\n"
    for lines in (["perft 1"], ["perft"], ["perft 1 7"]):
        out, code = body(lines)
        check_eq(repr(lines), (untimed(out), code), (one, 0))
    out, code = body(["perft 2"])
    check_eq("perft 2", (untimed(out), code), ("".join(m + " = 20\n" for m in START_MOVES) + "total = 400\n", 0))
    check("perft 2 first line", out.startswith("a2a4 = 20\n"), out[:40])
    out, code = body(["perft 0"])
    check_eq("perft 0", (untimed(out), code), ("total = 1\n", 0))
    out, code = body(["position fen " + KIWI_FEN, "perft 3"])
    check_eq("perft 3 kiwi total", untimed(out).split("\n")[-2], "total = 97862")
    # No legal move: no move lines, total 0, at any depth.
    for fen in ("4r2k/8/8/8/8/8/4q3/4K3 w - -", "k7/8/1Q6/8/8/8/8/7K b - -"):
        for depth in (1, 2):
            out, code = body(["position fen " + fen, f"perft {depth}"])
            check_eq(f"perft {depth} of {fen}", (untimed(out), code), ("total = 0\n", 0))
    # Above the limit: a message, nothing counted, the engine goes on.
    check_eq(
        "perft 65", body(["perft 65", "isready"]), ("info string perft depth 65 is above the limit 64\nreadyok\n", 0)
    )


def test_position():
    after_e4_e5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0"
    start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0"
    after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0"
    lone = "4k3/8/8/8/8/8/8/4K3"
    cases = [
        (["position fen " + START_FEN + " moves e2e4 e7e5"], after_e4_e5),
        (["position fen " + KIWI_FEN], "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0"),
        (["position fen " + lone + " b - -"], lone + " b - - 0"),
        (["position fen " + lone + " b - - moves e8d8"], "3k4/8/8/8/8/8/8/4K3 w - - 1"),
        (["position fen " + lone + " w - - 5 9 moves"], lone + " w - - 5"),
        # "moves" counts only among the first seven arguments after "fen".
        (["position fen " + lone + " w - - 0 1 moves e1d1"], "4k3/8/8/8/8/8/8/3K4 b - - 1"),
        (["position fen " + lone + " w - - 0 1 extra moves e1d1"], lone + " w - - 0"),
        (["position startpos moves e2e4 e7e5"], after_e4_e5),
        (["position " + "startposition moves e2e4"], after_e4),
        (["position startpos movesplease e2e4"], after_e4),
        (["position startpos e2e4"], start),
        (["position fen " + lone + " w - -", "position startpos moves"], start),
        # Unknown words and a bare "position" keep the position.
        (["position startpos moves e2e4", "position foo"], after_e4),
        (["position startpos moves e2e4", "position"], after_e4),
        (["position startpos moves e2e4", "position fe " + lone + " w - -"], after_e4),
        # "do" plays on the current position, one move after the other.
        (
            ["position startpos moves e2e4", "do e7e5 g1f3"],
            "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1",
        ),
        # "pf" takes bare FEN fields, without a "moves" part.
        (["pf " + lone + " w - -"], lone + " w - - 0"),
        (["pf " + lone + " b - - 7 1 moves e8d8"], lone + " b - - 7"),
        # More moves than the history ring holds, on a line far beyond 8191
        # characters and 512 tokens: 1700 knight moves are back at the start,
        # with the clock at 1700 modulo 256.
        (
            ["position startpos moves " + " ".join(["g1f3", "g8f6", "f3g1", "f6g8"] * 425)],
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 164",
        ),
    ]
    for lines, want in cases:
        check_eq("position " + repr(lines)[:120], fen_after(lines), want)


# Every fatal input: the lines, the whole output after the start-up lines.
# Each message ends its line, whether or not its text has a line end.
# The line after it ("isready") shows that nothing more is read.
LONE = "4k3/8/8/8/8/8/8/4K3"
NOT_SUPPORTED = "FEN position not supported: "
FATAL = [
    # FEN reader, through "position fen" and "pf".
    (["position fen " + LONE + " w -"], "FEN was not comprised of at least 4 parts\n"),
    (["position fen"], "FEN was not comprised of at least 4 parts\n"),
    (["pf " + LONE + " w -"], "FEN was not comprised of at least 4 parts\n"),
    (["pf"], "FEN was not comprised of at least 4 parts\n"),
    (
        ["position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1"],
        "FEN board was not comprised of 8 ranks: 'rnbqkbnr'\n",
    ),
    (["position fen /8/8/8/8/8/8/8 w - -"], "FEN board was not comprised of 8 ranks: ''\n"),
    (["position fen 4k3/8/8/8/8/8/8/4K3p w - -"], "FEN rank could not be parsed\n"),
    (["position fen 4k3/8/8/8/8/8/8/4K2R1 w - -"], "FEN rank could not be parsed\n"),
    (["position fen 4k3/8/8/8/8/8/8/4K2X w - -"], "FEN unknown symbol: X\n"),
    (["position fen " + LONE + " x - -"], "FEN unknown symbol: x\n"),
    (["position fen " + LONE + " w KX -"], "FEN unknown symbol(s): KX\n"),
    (["position fen " + LONE + " w - e"], "illegal uci square: e\n"),
    (["pf " + LONE + " w - i3"], "illegal uci square: i3\n"),
    (["position fen 8/8/8/8/8/8/8/8 w - -"], NOT_SUPPORTED + "each side needs exactly one king\n"),
    (["position fen 4k3/8/8/8/8/8/8/4K2P w - -"], NOT_SUPPORTED + "pawn on the first or last rank\n"),
    (["position fen 4k3/8/8/8/2N5/8/PPPPPPPP/RNBQKBNR w - -"], NOT_SUPPORTED + "more than 16 pieces of one colour\n"),
    (["position fen 4k3/pppppppp/p7/8/8/8/8/4K3 w - -"], NOT_SUPPORTED + "more than 8 pawns of one colour\n"),
    (["position fen 4k3/8/8/8/8/8/PPPPPPPP/QQ2K3 w - -"], NOT_SUPPORTED + "more promoted pieces than missing pawns\n"),
    (["pf 4k3/8/8/8/8/8/8/4RK2 w - -"], NOT_SUPPORTED + "the side not to move is in check\n"),
    # Move text, through "position ... moves" and "do".
    (["position startpos moves e2"], "illegal uci move: e2\n"),
    (["position startpos moves e2e4 e7e"], "illegal uci move: e7e\n"),
    (["do e2e"], "illegal uci move: e2e\n"),
    (["do i2e4"], "illegal uci square: i2e4\n"),
    (["position startpos moves e2e9"], "illegal uci square: e9\n"),
    # The code 0 is refused first, as no move at all.
    (["do a1a1"], "invalid move\n"),
    (["position startpos moves e2e4 a1a1"], "invalid move\n"),
    # Moves that are not legal in the position.
    (["do e2e5"], "illegal move e2e5\n"),
    (["position startpos moves e2e4 e2e4"], "illegal move e2e4\n"),
    (["position fen 4r2k/8/8/8/8/8/4N3/4K3 w - -", "do e2c3"], "illegal move e2c3\n"),
    (["position fen 8/4P3/8/8/8/8/8/k3K3 w - - moves e7e8x"], "illegal move e7e8x\n"),
    (["position fen 8/4P3/8/8/8/8/8/k3K3 w - -", "do e7e8"], "illegal move e7e8\n"),
    # The king-side right without a rook on h1 is dropped, so castling is illegal.
    (["position fen 4k3/8/8/8/8/8/8/R3K3 w KQ - moves e1g1"], "illegal move e1g1\n"),
    # Perft's depth must begin with a digit.
    (["perft x"], "'x' was not a digit\n"),
    (["perft -1"], "'-1' was not a digit\n"),
]


def test_fatal():
    for lines, message in FATAL:
        check_eq("fatal " + repr(lines), body(lines + ["isready"]), (message, 1))


test_startup()
test_tokens()
test_uci_and_isready()
test_diagrams()
test_perft()
test_position()
test_fatal()
finish()
