// The chat's built-in banned entries: insults, slurs and obscenities per language, some in the
// spellings players use to dodge a filter (a digit or a symbol for a letter) and a few phrases.
#include "rooms/chat_filter.h"

namespace vel {

// Builds a fresh list by value on each call, in the order Filter tries the entries. Filter runs
// all four lists over a message whatever its language, so an entry added for one language also
// acts on lines written in the others.
std::vector<std::string> DefaultBannedWords(ChatFilter::Language language) {
  switch (language) {
    case ChatFilter::Spanish:
      // Matching ignores case but not accents, so accented and plain spellings such as "estúpido"
      // and "estupido" each need their own entry.
      return {"puta",        "puto",     "put@",      "pvta",     "mierda",     "m1erda",       "joder",     "coño",
              "cabrón",      "cabron",   "pendejo",   "pendeja",  "gilipollas", "hijo de puta", "hdp",       "maricón",
              "maricon",     "marica",   "culero",    "culera",   "verga",      "v3rga",        "chinga",    "chingar",
              "chingada",    "pinche",   "mamón",     "mamon",    "carajo",     "zorra",        "perra",     "idiota",
              "imbécil",     "imbecil",  "estúpido",  "estupido", "subnormal",  "retrasado",    "malparido", "gonorrea",
              "hijueputa",   "concha",   "pelotudo",  "boludo",   "forro",      "polla",        "follar",    "mamada",
              "chupapollas", "tu madre", "me cago en"};
    case ChatFilter::English:
      // Entries are escaped before they become patterns, so the '*' in "f*ck" and the '$' in "a$$"
      // stand for themselves. Whole-word matching means a longer form is caught only if it is
      // listed too: "moron" leaves "morons" alone.
      return {"fuck",      "fucker",   "fucking",  "f*ck",    "fck",           "shit",
              "sh1t",      "bitch",    "b1tch",    "asshole", "@ss",           "a$$",
              "bastard",   "dick",     "d1ck",     "cock",    "cunt",          "pussy",
              "slut",      "whore",    "wanker",   "twat",    "prick",         "motherfucker",
              "douchebag", "dumbass",  "jackass",  "retard",  "faggot",        "fag",
              "nigger",    "nigga",    "n1gger",   "kys",     "kill yourself", "son of a bitch",
              "piss off",  "bollocks", "bullshit", "moron",   "idiot",         "scumbag",
              "stfu"};
    case ChatFilter::Russian:
      // Holds Cyrillic words and Latin transliterations side by side, since neither matches the
      // other. Spellings with "ё" and "е" are separate entries for the same reason.
      return {"блять",  "бля",    "сука",  "хуй",    "хуйня",   "пизда",   "пиздец", "ебать",
              "ёбаный", "ебаный", "мудак", "гандон", "долбоёб", "долбоеб", "пидор",  "пидорас",
              "шлюха",  "урод",   "дебил", "идиот",  "тварь",   "сволочь", "blyat",  "blyad",
              "suka",   "huy",    "pizda", "pizdec", "mudak",   "pidor",   "debil",  "idi nahuy"};
    case ChatFilter::Portuguese:
      // "idiota" and "imbecil" stand in the Spanish list as well; removing one there leaves this
      // copy active.
      return {"porra",     "caralho",    "c@ralho",    "merda",         "m3rda",  "puta",    "puto",           "foda",
              "foder",     "fodase",     "foda-se",    "viado",         "veado",  "bicha",   "buceta",         "cu",
              "arrombado", "desgraçado", "desgracado", "filho da puta", "fdp",    "otário",  "otario",         "babaca",
              "cacete",    "piranha",    "vagabunda",  "corno",         "idiota", "imbecil", "vai tomar no cu"};
  }
  // Reached only for a value outside the four enumerators, which yields an empty list.
  return {};
}

}  // namespace vel
