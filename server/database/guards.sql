-- Rules the database keeps on `users` writes, whoever sends them. Loaded by `up` into every
-- cluster whenever this file changed, old ones too, so it must be safe to run again.
-- The functions live in a schema the REST server does not serve.
--
-- Errors raised here carry no DETAIL: the built-in ones would show the failing row (another
-- account's e-mail and password hash) in the REST answer.

BEGIN;

CREATE SCHEMA IF NOT EXISTS guards;
REVOKE ALL ON SCHEMA guards FROM PUBLIC;

-- Longest texts a real account reaches are far below these: a list of every species, a
-- thousand friends of 12-character nicknames.
CREATE OR REPLACE FUNCTION guards.text_cap(column_name text) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE column_name
    WHEN 'email' THEN 320
    WHEN 'password_hash' THEN 256
    ELSE 16384
  END
$$;

CREATE OR REPLACE FUNCTION guards.check_user_row() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  r jsonb := to_jsonb(NEW);
  c text;
BEGIN
  FOREACH c IN ARRAY ARRAY['nickname', 'oro', 'silver', 'email', 'password_hash', 'purchased_players',
                           'friends', 'friend_requests_sent', 'friend_requests_received'] LOOP
    IF r->>c IS NULL THEN
      RAISE EXCEPTION 'null value in column "%" of relation "users" violates not-null constraint', c
        USING ERRCODE = 'not_null_violation', COLUMN = c;
    END IF;
  END LOOP;
  IF char_length(NEW.nickname) NOT BETWEEN 1 AND 12 THEN
    PERFORM guards.refuse('users_nickname_length');
  END IF;
  IF NEW.oro < 0 THEN
    PERFORM guards.refuse('users_oro_check');
  END IF;
  IF NEW.silver < 0 THEN
    PERFORM guards.refuse('users_silver_check');
  END IF;
  -- An empty e-mail or hash would sign in with empty filters.
  IF NEW.email = '' THEN
    PERFORM guards.refuse('users_email_filled');
  END IF;
  IF NEW.password_hash = '' THEN
    PERFORM guards.refuse('users_password_hash_filled');
  END IF;
  FOREACH c IN ARRAY ARRAY['email', 'password_hash', 'purchased_players', 'friends', 'friend_requests_sent',
                           'friend_requests_received'] LOOP
    IF char_length(r->>c) > guards.text_cap(c) THEN
      PERFORM guards.refuse('users_' || c || '_length');
    END IF;
  END LOOP;
  -- The unique constraints stay the rule; this only answers a clash without the other row.
  IF (TG_OP = 'INSERT' OR NEW.nickname IS DISTINCT FROM OLD.nickname) AND
     EXISTS (SELECT FROM public.users u WHERE u.nickname = NEW.nickname AND u.id IS DISTINCT FROM NEW.id) THEN
    RAISE EXCEPTION 'duplicate key value violates unique constraint "users_nickname_key"'
      USING ERRCODE = 'unique_violation', CONSTRAINT = 'users_nickname_key';
  END IF;
  IF (TG_OP = 'INSERT' OR NEW.email IS DISTINCT FROM OLD.email) AND
     EXISTS (SELECT FROM public.users u WHERE u.email = NEW.email AND u.id IS DISTINCT FROM NEW.id) THEN
    RAISE EXCEPTION 'duplicate key value violates unique constraint "users_email_key"'
      USING ERRCODE = 'unique_violation', CONSTRAINT = 'users_email_key';
  END IF;
  RETURN NEW;
END
$$;

CREATE OR REPLACE FUNCTION guards.refuse(constraint_name text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION 'new row for relation "users" violates check constraint "%"', constraint_name
    USING ERRCODE = 'check_violation', CONSTRAINT = constraint_name;
END
$$;

-- A request through the key changes one account: an update that reaches more rows (a PATCH
-- without its id filter) is undone. The owner's maintenance through `sql` is not limited.
CREATE OR REPLACE FUNCTION guards.one_account_per_update() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF current_user = 'anon' AND (SELECT count(*) FROM changed) > 1 THEN
    RAISE EXCEPTION 'an update through the public key may change one account only'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  RETURN NULL;
END
$$;

GRANT USAGE ON SCHEMA guards TO anon;
GRANT EXECUTE ON FUNCTION guards.text_cap(text), guards.refuse(text) TO anon;

DROP TRIGGER IF EXISTS users_check_row ON public.users;
CREATE TRIGGER users_check_row BEFORE INSERT OR UPDATE ON public.users
  FOR EACH ROW EXECUTE FUNCTION guards.check_user_row();

DROP TRIGGER IF EXISTS users_one_account_per_update ON public.users;
CREATE TRIGGER users_one_account_per_update AFTER UPDATE ON public.users
  REFERENCING NEW TABLE AS changed
  FOR EACH STATEMENT EXECUTE FUNCTION guards.one_account_per_update();

COMMIT;
