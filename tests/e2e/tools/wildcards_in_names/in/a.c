/* Consists of one bare word, with no declaration or code. */
a
