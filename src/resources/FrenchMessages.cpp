// The French words of the engine's and the command line's messages (see resources/Translation.h
// for how entries are written and matched). A new English message is translated by adding its
// entry here, before the general forms at the end.
#include "resources/Translation.h"

#include <iterator>

namespace quarrow {
namespace {

constexpr MessageTranslation Entries[] = {
    // Why a listing or lookup failed (platform/FailureText).
    {"The server", "Le serveur"},
    {"Permission denied", "Permission refusée"},
    {"No such folder", "Dossier introuvable"},
    {"No such file or folder", "Fichier ou dossier introuvable"},
    {"Not a folder", "Ce n'est pas un dossier"},
    {"%1 did not answer within %2 s", "%1 n'a pas répondu en %2 s"},
    {"%1 did not answer in time", "%1 n'a pas répondu à temps"},
    {"%1 refused the connection", "%1 a refusé la connexion"},
    {"%1 cannot be reached", "%1 est injoignable"},
    {"The network helper ended unexpectedly while asking %1",
     "L'assistant réseau s'est arrêté inopinément en interrogeant %1"},
    {"The network helper gave a malformed answer about %1",
     "L'assistant réseau a donné une réponse mal formée à propos de %1"},
    {"The network helper could not be started", "L'assistant réseau n'a pas pu être démarré"},
    {"the network is being shut down", "le réseau est en cours d'arrêt"},
    {"The master browser for %1", "L'explorateur principal de %1"},
    {"%1 closed the connection", "%1 a fermé la connexion"},
    {"The network helper was stopped while asking %1 and was ended",
     "L'assistant réseau a été suspendu en interrogeant %1 et a été arrêté"},
    {"Nested more than %1 levels deep: not entered",
     "Imbriqué sur plus de %1 niveaux : non parcouru"},
    {"Holds more than %1 entries: not listed", "Contient plus de %1 entrées : non listé"},

    // Addresses (resources/NodeChain).
    {"empty address", "adresse vide"},
    {"%1: no server named", "%1 : aucun serveur n'est nommé"},

    // Patterns (search/FilePattern), with the regular-expression library's own words.
    {"back-references such as %1 are not supported in file-name patterns",
     "les références arrière comme %1 ne sont pas prises en charge dans les modèles de noms de "
     "fichiers"},
    {"the pattern is too large to match quickly: make it shorter or use smaller repeat counts",
     "le modèle est trop grand pour être comparé rapidement : raccourcissez-le ou réduisez les "
     "nombres de répétitions"},
    {"the pattern is longer than %1 characters", "le modèle dépasse %1 caractères"},
    {"%1 (write \\\\ for a backslash)", "%1 (écrivez \\\\ pour une barre oblique inverse)"},
    {"%1 (counts run from 0 to 1000, smaller first, and repeats inside repeats may multiply to "
     "1000 at most)",
     "%1 (les nombres vont de 0 à 1000, le plus petit d'abord, et des répétitions imbriquées ne "
     "dépassent pas 1000 en tout)"},
    // The library's words come with the part of the pattern they are about, or alone.
    {"unexpected error: %1", "erreur inattendue : %1"},
    {"unexpected error", "erreur inattendue"},
    {"invalid escape sequence: %1", "séquence d'échappement invalide : %1"},
    {"invalid escape sequence", "séquence d'échappement invalide"},
    {"invalid character class: %1", "classe de caractères invalide : %1"},
    {"invalid character class", "classe de caractères invalide"},
    {"invalid character class range: %1", "intervalle de caractères invalide : %1"},
    {"invalid character class range", "intervalle de caractères invalide"},
    {"missing ]: %1", "] manquant : %1"},
    {"missing ]", "] manquant"},
    {"missing ): %1", ") manquante : %1"},
    {"missing )", ") manquante"},
    {"unexpected ): %1", ") inattendue : %1"},
    {"unexpected )", ") inattendue"},
    {"trailing \\: %1", "\\ final : %1"},
    {"trailing \\", "\\ final"},
    {"no argument for repetition operator: %1", "opérateur de répétition sans argument : %1"},
    {"no argument for repetition operator", "opérateur de répétition sans argument"},
    {"invalid repetition size: %1", "nombre de répétitions invalide : %1"},
    {"invalid repetition size", "nombre de répétitions invalide"},
    {"bad repetition operator: %1", "opérateur de répétition incorrect : %1"},
    {"bad repetition operator", "opérateur de répétition incorrect"},
    {"invalid perl operator: %1", "opérateur Perl invalide : %1"},
    {"invalid perl operator", "opérateur Perl invalide"},
    {"invalid UTF-8: %1", "UTF-8 invalide : %1"},
    {"invalid UTF-8", "UTF-8 invalide"},
    {"invalid named capture group: %1", "groupe de capture nommé invalide : %1"},
    {"invalid named capture group", "groupe de capture nommé invalide"},

    // Searches and saved results (search/SearchEngine, search/ResultSaving).
    {"a search is already running", "une recherche est déjà en cours"},
    {"Ready", "Prêt"},
    {"Prepare data to search", "Préparation de la recherche"},
    {"Search starting", "Démarrage de la recherche"},
    {"Search complete", "Recherche terminée"},
    {"no file name was given", "aucun nom de fichier n'a été donné"},
    // Before the general form below: the catalog says why its file was set aside.
    {"it is not a regular file", "ce n'est pas un fichier ordinaire"},
    {"%1 is not a regular file", "%1 n'est pas un fichier ordinaire"},
    {"cannot save the results to %1 (a link to %2): %3",
     "impossible d'enregistrer les résultats dans %1 (un lien vers %2) : %3"},
    {"cannot save the results to %1: %2", "impossible d'enregistrer les résultats dans %1 : %2"},

    // The command line (cli/).
    {"%1 (see quarrow-cli --help)", "%1 (voir quarrow-cli --help)"},
    {"the command line is unusable", "la ligne de commande est inutilisable"},
    {"unknown option '%1'", "option inconnue « %1 »"},
    {"no command given", "aucune commande donnée"},
    {"unknown command '%1'", "commande inconnue « %1 »"},
    {"ls takes exactly one ADDRESS", "ls prend exactement une ADRESSE"},
    {"resolve takes exactly one ADDRESS", "resolve prend exactement une ADRESSE"},
    {"du takes exactly one START", "du prend exactement un DÉPART"},
    {"find takes a PATTERN and at least one START", "find prend un MODÈLE et au moins un DÉPART"},
    {"%1 takes no value", "%1 ne prend pas de valeur"},
    {"%1 needs a value", "%1 demande une valeur"},
    {"--threads takes a number from 0 to 50", "--threads prend un nombre de 0 à 50"},
    {"--depth takes a number of levels", "--depth prend un nombre de niveaux"},
    {"--port takes a number from 1 to 65535", "--port prend un nombre de 1 à 65535"},
    {"--timeout takes a number of seconds from 1 to 3600",
     "--timeout prend un nombre de secondes de 1 à 3600"},
    {"--sort takes name, size or type", "--sort prend name, size ou type"},
    {"Password for %1: ", "Mot de passe pour %1 : "},
    {"invalid pattern '%1': %2", "modèle invalide « %1 » : %2"},
    {"%1: no level of this address could be reached",
     "%1 : aucun niveau de cette adresse n'a pu être atteint"},
    {"%1: the levels above could be reached, not the address itself",
     "%1 : les niveaux supérieurs ont pu être atteints, pas l'adresse elle-même"},
    {"%1: not a folder or container", "%1 : ni un dossier ni un conteneur"},
    {"cannot list %1: %2", "impossible de lister %1 : %2"},
    {"the listing of %1 was cut off: %2", "la liste de %1 a été interrompue : %2"},
    {"cannot read %1: %2", "impossible de lire %1 : %2"},
    {"1 saved path holds a line break, which the saved list cannot show unambiguously",
     "1 chemin enregistré contient un saut de ligne, que la liste enregistrée ne peut pas "
     "montrer sans ambiguïté"},
    {"%1 saved paths hold a line break, which the saved list cannot show unambiguously",
     "%1 chemins enregistrés contiennent un saut de ligne, que la liste enregistrée ne peut pas "
     "montrer sans ambiguïté"},
    {"%1 folders, %2 files: %3", "%1 dossiers, %2 fichiers : %3"},
    {"--nesting-limit takes a number of levels from 1 to 1000000000",
     "--nesting-limit prend un nombre de niveaux de 1 à 1000000000"},
    {"--listing-limit takes a number of entries from 1 to 1000000000",
     "--listing-limit prend un nombre d'entrées de 1 à 1000000000"},
    {"%1 refused the password of %2. Password (an empty line stops): ",
     "%1 a refusé le mot de passe de %2. Mot de passe (une ligne vide arrête) : "},

    // The catalog (catalog/ and cli/IndexCommand).
    {"--catalog and --walk exclude each other", "--catalog et --walk s'excluent"},
    {"index takes add, remove, update, list or watch",
     "index prend add, remove, update, list ou watch"},
    {"index %1 takes at least one PLACE", "index %1 prend au moins un LIEU"},
    {"index list takes no PLACE", "index list ne prend aucun LIEU"},
    {"answered from the catalog as read %1 (%2; not kept live)",
     "réponse tirée du catalogue lu le %1 (%2 ; non tenu à jour)"},
    {"just now", "à l'instant"},
    {"%1 minute ago", "il y a %1 minute"},
    {"%1 minutes ago", "il y a %1 minutes"},
    {"%1 hour ago", "il y a %1 heure"},
    {"%1 hours ago", "il y a %1 heures"},
    {"%1 days ago", "il y a %1 jours"},
    {"%1: not an indexed place (see quarrow-cli index list)",
     "%1 : ce n'est pas un lieu indexé (voir quarrow-cli index list)"},
    {"%1: only folders, drives, shares and servers can be indexed",
     "%1 : seuls les dossiers, lecteurs, partages et serveurs peuvent être indexés"},
    {"%1: the place could not be read", "%1 : le lieu n'a pas pu être lu"},
    {"The catalog %1 was set aside as %2 (%3); a new one is built.",
     "Le catalogue %1 a été mis de côté sous le nom %2 (%3) ; un nouveau est construit."},
    {"it was written by another version", "il a été écrit par une autre version"},
    {"the catalog has reached its bound of %1 MiB; folders read since are not kept",
     "le catalogue a atteint sa limite de %1 Mio ; les dossiers lus depuis ne sont pas "
     "conservés"},
    // The catalog's name table (catalog/NameTable and cli/CatalogScan).
    {"the catalog's name table %1 is damaged: the answer may be incomplete",
     "la table des noms du catalogue %1 est endommagée : la réponse peut être incomplète"},
    {"the catalog's names cannot be read: %1", "les noms du catalogue ne peuvent être lus : %1"},
    {"no name table was made", "aucune table des noms n'a été faite"},
    {"the name table is damaged", "la table des noms est endommagée"},
    {"the name table cannot be mapped", "la table des noms ne peut être projetée en mémoire"},
    {"the file is not a name table", "le fichier n'est pas une table des noms"},
    {"the name table was written by another version",
     "la table des noms a été écrite par une autre version"},
    {"the catalog holds too many names for a name table",
     "le catalogue contient trop de noms pour une table des noms"},
    {"reading the catalog: %1", "lecture du catalogue : %1"},
    {"opening the catalog: %1", "ouverture du catalogue : %1"},
    {"writing the name table: %1", "écriture de la table des noms : %1"},
    {"counting the catalog's changes: %1", "décompte des changements du catalogue : %1"},

    // The general forms: what failed, then why.
    {"%1: %2", "%1 : %2"},
};

} // namespace

MessageTable FrenchMessages() {
    return {Entries, std::size(Entries)};
}

} // namespace quarrow
