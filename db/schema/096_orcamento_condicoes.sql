/* The commercial conditions a new quote starts with. */
ALTER TABLE TABPARAM ADD COND_PGTO_DEFAULT_ORCAMENTO VARCHAR(2000);
