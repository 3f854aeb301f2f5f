// The unit assembler: feeds a citation to the lexer and turns its tokens
// into citation units (spans from a start position to an end position).
// A token that can only begin a new unit hands the pending one out; the
// next unit inherits book, chapter and verse from it.
#include <climits>
#include <cstdlib>

#include "internal.h"

namespace tovrin::detail {

namespace {

[[noreturn]] void no_memory() {
    fatal(stdout, "Parser_2 (tovrin) : can't allocate enought memory !\n");
}

void hand_out(PPARS *po) {
    shipout(&po->ou, &po->in);
    adjust(&po->ou);
}

} // namespace

// Folds one token into the pending unit. For "Mt 5,3-7": the book gives b=3 with c=v=0, chapter 5
// gives c=5, verse-from 3 copies b and c to bf and cf with vf=3 and v=0, and verse 7 gives v=7.
// The result is {b3 c5 v7, bf3 cf5 vf3}.
void apply_token(PARS_UNIT &in, int kind, const char *text, int book) {
    switch (kind) {
    // A new book clears chapter and verse, so none carry over from the unit it inherited from.
    case TK_BOOK:
        in.b = book;
        in.c = 0;
        in.v = 0;
        break;
    case TK_BOOK_FROM: in.bf = book; break;
    case TK_CHAPTER:
        in.c = number_value(text);
        in.v = 0;
        break;
    // For "Gn 1-2,3": cf=1 and bf=b, then the chapter 2 and verse 3 that follow fill c and v. vf
    // stays 0, meaning the start verse was not given.
    case TK_CHAPTER_FROM:
        in.cf = number_value(text);
        in.bf = in.b;
        in.c = 0;
        in.v = 0;
        break;
    case TK_VERSE: in.v = number_value(text); break;
    case TK_VERSE_FROM:
        in.vf = number_value(text);
        in.bf = in.b;
        in.cf = in.c;
        in.v = 0;
        break;
    case TK_NEXT:
    case TK_NEXT2:
    case TK_OPEN_END: in.fl = kind; break;
    case TK_PART: in.ab = static_cast<signed char>(text[0]); break;
    // The position reached so far becomes the start: "Gn 1,5a-7" gives bf=1, cf=1, vf=5, abf='a',
    // and the later verse 7 sets v=7.
    case TK_PART_FROM:
        in.abf = static_cast<signed char>(text[0]);
        in.bf = in.b;
        in.cf = in.c;
        in.vf = in.v;
        break;
    default: break;
    }
}

// Reading stops at the first non-digit, so a text with no leading digit gives 0.
int number_value(const char *s) {
    // Token texts of numbers are digits only; the value saturates instead of
    // overflowing (the checks reject anything above three digits anyway).
    long long v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + (*s - '0');
        if (v > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(v);
}

// Adds k, or gives INT_MAX when the sum would pass it: sat_add(INT_MAX - 1, 5) is INT_MAX.
int sat_add(int a, int k) { return a > INT_MAX - k ? INT_MAX : a + k; }

} // namespace tovrin::detail

using namespace tovrin::detail;

// The copy lives on the heap; freepus() releases it with the array that holds it.
extern "C" PARS_UNIT *newpu(PARS_UNIT *s) {
    PARS_UNIT *u = static_cast<PARS_UNIT *>(std::malloc(sizeof(PARS_UNIT)));
    if (u == nullptr)
        no_memory();
    *u = *s;
    return u;
}

extern "C" void tovrin_pu_init(PARS_UNIT *p) { *p = PARS_UNIT{}; }

// Only the pointer to `cit` is stored, so the text must outlive the run; tovrin_ppfree() releases
// the lexer record set up here.
extern "C" void tovrin_ppinit(const char *cit, PPARS *p, LANG *l) {
    p->lg = l;
    p->i = 0;
    p->end = 0;
    p->endi = 0;
    p->lasta = 0;
    p->cite = cit;
    tovrin_pu_init(&p->in);
    tovrin_pu_init(&p->ou);
    tovrin_pinit(&p->p, l);
}

extern "C" void tovrin_ppfree(PPARS *p) { tovrin_pfree(&p->p); }

// Each call leaves one unit in po->ou and sets po->end after the last one.
extern "C" int tovrin_pparser(PPARS *po) {
    tovrin_pu_init(&po->ou);
    // The lexer ended on a step that also handed out a unit at a boundary; the unit pending since
    // then is the last one.
    if (po->endi == 1) {
        po->end = 1;
        hand_out(po);
        return 0;
    }
    bool handed = false;
    // The lexer's tables once per call rather than once per character.
    const LangTables &t = tables(po->p.l);
    while (po->p.end == 0 && !handed) {
        lex_byte(static_cast<signed char>(po->cite[po->i]), &po->p, &t);
        const int kind = po->p.ousta;
        // Handing out before apply_token() makes the boundary token start the next unit, which
        // keeps the book, chapter and verse already in `in`.
        if (is_boundary(kind, po->lasta)) {
            hand_out(po);
            handed = true;
        }
        // Decided before apply_token(), so the final token still lands in the unit handed out at
        // the end.
        const bool last = !handed && po->p.end == 1;
        if (po->p.end == 1)
            po->endi = 1;
        // The state is updated after the boundary test, so the next step's test sees this token.
        po->lasta = after_token(po->lasta, kind);
        const bool names_book = kind == TK_BOOK || kind == TK_BOOK_FROM;
        apply_token(po->in, kind, po->p.out, names_book ? findbook(po->p.out, po->lg) : 0);
        if (last) {
            po->end = 1;
            hand_out(po);
            handed = true;
        }
        ++po->i;
    }
    return 0;
}

// Even the empty citation yields one unit, so the loop runs at least once.
extern "C" PARS_UNIT **makepus(const char *cite, LANG *l) {
    int capacity = 10;
    PARS_UNIT **pp =
        static_cast<PARS_UNIT **>(std::malloc(capacity * sizeof(PARS_UNIT *)));
    if (pp == nullptr)
        no_memory();
    PPARS run;
    tovrin_ppinit(cite, &run, l);
    int newest = -1;
    while (run.end == 0) {
        tovrin_pparser(&run);
        ++newest;
        // The test keeps room for the closing null: with capacity 10, newest 9 needs 11 slots, so
        // the array grows to 20.
        if (newest + 2 > capacity) {
            capacity += 10;
            PARS_UNIT **grown = static_cast<PARS_UNIT **>(
                std::realloc(pp, capacity * sizeof(PARS_UNIT *)));
            if (grown == nullptr)
                no_memory();
            pp = grown;
        }
        pp[newest] = newpu(&run.ou);
        pp[newest + 1] = nullptr;
    }
    tovrin_ppfree(&run);
    return pp;
}

// Counts up to the null, then copies every unit into blocks of its own, so the copy is freed apart
// from the original.
PARS_UNIT **tovrin::detail::copy_units(PARS_UNIT *const *units) {
    std::size_t n = 0;
    while (units[n] != nullptr)
        ++n;
    auto **copy = static_cast<PARS_UNIT **>(std::malloc((n + 1) * sizeof(PARS_UNIT *)));
    if (copy == nullptr)
        no_memory();
    for (std::size_t k = 0; k < n; ++k)
        copy[k] = newpu(units[k]);
    copy[n] = nullptr;
    return copy;
}

extern "C" void freepus(PARS_UNIT **pp) {
    for (PARS_UNIT **u = pp; *u != nullptr; ++u)
        std::free(*u);
    std::free(pp);
}

namespace {

void print_mark(int mark, LANG *l) {
    if (mark == TK_NEXT)
        std::printf("(%c)", l->chars[5]);
    else if (mark == TK_NEXT2)
        std::printf("(%c%c)", l->chars[5], l->chars[5]);
    else if (mark == TK_OPEN_END)
        std::printf("(%c)", l->chars[4]);
}

} // namespace

// Prints the start position, then " - ", then the end position; marks and part letters appear only
// when set.
extern "C" void printpu(PARS_UNIT *pp, LANG *l) {
    std::printf("%s %d,%d", booknr(l, pp->bf), pp->cf, pp->vf);
    print_mark(pp->flf, l);
    if (pp->abf > 0)
        std::printf("(%c)", pp->abf);
    std::printf(" - %s %d,%d", booknr(l, pp->b), pp->c, pp->v);
    print_mark(pp->fl, l);
    if (pp->ab > 0)
        std::printf("(%c)", pp->ab);
}

extern "C" void printpus(PARS_UNIT **pp, LANG *l) {
    for (; *pp != nullptr; ++pp) {
        printpu(*pp, l);
        std::putchar('\n');
    }
}
